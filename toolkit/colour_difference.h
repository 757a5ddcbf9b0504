/* colour_difference.h - CIEDE2000 between sRGB colours.

   sRGB (D65) to CIE L*a*b* and the CIEDE2000 colour difference (with
   kL = kC = kH = 1), for measuring how near a shown colour comes to the
   one meant.  About 1 is a just noticeable difference. */
#pragma once

struct Lab {
    double l, a, b;
};

/* The L*a*b* of an sRGB colour given in 8-bit units (0..255, fractions
   allowed). */
Lab srgb_to_lab(double red, double green, double blue);

/* The CIEDE2000 difference of two colours; symmetric, 0 for equal ones. */
double ciede2000(const Lab& x, const Lab& y);
