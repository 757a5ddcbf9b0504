/* colour_difference.cpp - the CIEDE2000 formula as Sharma, Wu and Dalal
   set it out (2005), including its hue-angle conventions. */
#include "toolkit/colour_difference.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

double linear(double v) {
    v /= 255.0;
    // Undoes the sRGB curve, which is a straight line near black: 10 becomes 0.0392, under the
    // limit, and gives 0.00304.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Cube root, with a straight line for small t that meets it at 216/24389. At t = 0 it gives
// 16/116, so black gets l = 0.
double lab_f(double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; }

double degrees(double radians) { return radians * 180 / pi; }
double radians(double degrees) { return degrees * pi / 180; }

}  // namespace

Lab srgb_to_lab(double red, double green, double blue) {
    double r = linear(red), g = linear(green), b = linear(blue);
    // x and z are divided by the D65 white and y's weights add up to 1, so white comes out near l
    // = 100, a = b = 0.
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    double fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ciede2000(const Lab& x, const Lab& y) {
    double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    double c_mean = (c1 + c2) / 2;
    double c7 = std::pow(c_mean, 7);
    // Near 0.5 for greys and near 0 for strong colours, so `a` is stretched up to 1.5 times only
    // where chroma is low.
    double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double hp1 = hue(x.b, a1), hp2 = hue(y.b, a2);
    double dl = y.l - x.l, dc = cp2 - cp1;
    double dh = 0;
    // A grey has no hue, so its hue difference stays 0.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        // Takes the shorter way round: from 350 to 10 degrees is -340, which becomes 20.
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
    double l_mean = (x.l + y.l) / 2, cp_mean = (cp1 + cp2) / 2;
    double h_mean = hp1 + hp2;
    if (cp1 * cp2 != 0) {
        // The mean must lie on the shorter arc too: 350 and 20 give (370 - 360) / 2 = 5, not 185.
        // With a grey, whose hue is 0, the sum is already the other colour's hue.
        if (std::fabs(hp1 - hp2) <= 180) h_mean /= 2;
        else h_mean = hp1 + hp2 < 360 ? (h_mean + 360) / 2 : (h_mean - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
               0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
    // Greatest at hue 275, in the blues, and fading quickly on both sides; through `rt` it ties
    // chroma and hue differences together there.
    double d_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
    double cp7 = std::pow(cp_mean, 7);
    double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    // 1 at mean lightness 50 and about 1.75 at 0 or 100, where a lightness step therefore counts
    // for less.
    double sl = 1 + 0.015 * (l_mean - 50) * (l_mean - 50) / std::sqrt(20 + (l_mean - 50) * (l_mean - 50));
    double sc = 1 + 0.045 * cp_mean, sh = 1 + 0.015 * cp_mean * t;
    double rt = -std::sin(radians(2 * d_theta)) * rc;
    double tl = dl / sl, tc = dc / sc, th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}
