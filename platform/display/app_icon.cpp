/* app_icon.cpp - the icon as a height field under one round light.

   Everything is measured in icon widths (0..1 across and down), so a size
   only changes how finely it is sampled and which details are drawn.  The
   picture is what the demo does: a relief lit from above by a round light,
   here a raised "Q" (a ring and its tail) on a plate whose edges are
   bevelled.  Each pixel averages a grid of samples; a sample's height
   gives its normal, the light its brightness. */
#include "display/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

struct Point {
    double x, y;
};

/* What changes with the size: small icons get bolder shapes, sharper
   falloff and no grain, so they stay a clear ring at 16 pixels. */
struct Detail {
    double margin;          /* transparent border around the plate */
    double corner;          /* the plate's corner radius */
    double plate_bevel;     /* width of the plate's bevelled edge */
    double ring_radius;     /* the Q's ring, centre line */
    double ring_half;       /* half the ring's thickness */
    double q_bevel;         /* width of the Q's rounded edge */
    double tail_length;     /* the Q's tail, across and down */
    bool grain;             /* the plate's little bumps */
    int samples;            /* per pixel, across and down */
};

Detail detail_for(int size) {
    double pixel = 1.0 / size;
    Detail d{};
    if (size <= 24) {
        d = {0.0, 0.16, std::max(0.08, 1.2 * pixel), 0.30, 0.10, std::max(0.07, 1.1 * pixel), 0.19, false, 8};
    } else if (size <= 40) {
        d = {0.02, 0.17, std::max(0.06, 1.5 * pixel), 0.29, 0.10, 0.07, 0.16, false, 6};
    } else {
        d = {0.04, 0.18, 0.045, 0.28, 0.09, 0.06, 0.15, size >= 96, 4};
    }
    return d;
}

/* Signed distance from p to a rounded square filling 0..1 less `margin`:
   negative inside. */
double plate_distance(Point p, const Detail& d) {
    double half = 0.5 - d.margin;
    double qx = std::fabs(p.x - 0.5) - (half - d.corner);
    double qy = std::fabs(p.y - 0.5) - (half - d.corner);
    double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - d.corner;
}

constexpr Point q_centre{0.5, 0.47};

/* Signed distance to the Q: a ring and a tail leaving it down to the right. */
double q_distance(Point p, const Detail& d) {
    double ring = std::fabs(std::hypot(p.x - q_centre.x, p.y - q_centre.y) - d.ring_radius) - d.ring_half;
    /* A straight bar across the ring's lower right, from within its hole
       to beyond it, cut square at both ends, as a Q's tail crosses the
       letter's bowl. */
    constexpr double along_x = 0.6897, along_y = 0.7241;   /* a little steeper than 45 degrees */
    double start = d.ring_radius - 1.25 * d.ring_half;
    double end = d.ring_radius + d.ring_half + d.tail_length;
    double mid = (start + end) / 2;
    double ox = p.x - (q_centre.x + mid * along_x), oy = p.y - (q_centre.y + mid * along_y);
    double round = d.ring_half * 0.3;   /* its corners, slightly rounded */
    double a = std::fabs(ox * along_x + oy * along_y) - (end - start) / 2 + round;
    double b = std::fabs(-ox * along_y + oy * along_x) - d.ring_half * 0.85 + round;
    double tail = std::hypot(std::max(a, 0.0), std::max(b, 0.0)) + std::min(std::max(a, b), 0.0) - round;
    /* Joined with a fillet, so the bevels meet without a crease. */
    double k = d.ring_half * 0.6;
    double h = std::max(k - std::fabs(ring - tail), 0.0) / k;
    return std::min(ring, tail) - h * h * k / 4;
}

/* A rounded edge: 0 outside, rising over `width` to 1 along a quarter circle. */
double rounded_edge(double inside, double width) {
    double t = std::clamp(inside / width, 0.0, 1.0);
    return std::sqrt(1.0 - (1.0 - t) * (1.0 - t));
}

constexpr double plate_height = 0.025;
constexpr double q_height = 0.07;

/* Grain: low dimples in a 10 x 10 grid, as a relief picture's texture. */
double grain_height(Point p) {
    double gx = p.x * 10.0 - std::floor(p.x * 10.0) - 0.5;
    double gy = p.y * 10.0 - std::floor(p.y * 10.0) - 0.5;
    double r = std::min(1.0, std::hypot(gx, gy) * 2.4);
    return -0.004 * (1.0 - r * r);
}

double height(Point p, const Detail& d) {
    double h = plate_height * rounded_edge(-plate_distance(p, d), d.plate_bevel);
    double q = rounded_edge(-q_distance(p, d), d.q_bevel);
    /* The grain is the plate's: the Q rises smooth out of it. */
    if (d.grain && q <= 0) h += grain_height(p);
    return h + q_height * q;
}

struct Colour {
    double r, g, b;
};

constexpr Colour plate_colour{0.16, 0.19, 0.42};
constexpr Colour q_colour{1.0, 0.70, 0.22};
constexpr Colour light_colour{1.0, 0.96, 0.86};

/* The light hangs over the Q's upper left; its spot falls off with the
   distance across the plate, as the demo's does. */
constexpr Point light_at{0.32, 0.28};
constexpr double light_height = 0.32;
constexpr double spot_radius = 0.95;

/* One sample's colour and whether it lies on the plate. */
Colour shade(Point p, const Detail& d, double step) {
    double h = height(p, d);
    double dx = (height({p.x + step, p.y}, d) - height({p.x - step, p.y}, d)) / (2 * step);
    double dy = (height({p.x, p.y + step}, d) - height({p.x, p.y - step}, d)) / (2 * step);
    double nx = -dx, ny = -dy, nz = 1.0;
    double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= nl, ny /= nl, nz /= nl;

    double lx = light_at.x - p.x, ly = light_at.y - p.y, lz = light_height - h;
    double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll, ly /= ll, lz /= ll;
    double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    double across = std::hypot(light_at.x - p.x, light_at.y - p.y) / spot_radius;
    double spot = std::max(0.0, 1.0 - across * across);
    /* Half-way vector to a viewer straight above. */
    double hx = lx, hy = ly, hz = lz + 1.0;
    double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    double facing = std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl);
    double shine = std::pow(facing, 48.0) * spot;

    bool on_q = q_distance(p, d) < 0;
    Colour albedo = on_q ? q_colour : plate_colour;
    double ambient = on_q ? 0.42 : 0.22;
    double lit = ambient + 1.05 * diffuse * spot;
    double gloss = on_q ? 0.9 : 0.35;
    return {albedo.r * lit * light_colour.r + gloss * shine, albedo.g * lit * light_colour.g + gloss * shine,
            albedo.b * lit * light_colour.b + gloss * shine};
}

std::uint8_t to_byte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

bool draw_app_icon(int size, std::uint8_t* rgba) {
    if (size < app_icon_smallest || size > app_icon_largest || !rgba) return false;
    const Detail d = detail_for(size);
    const int n = d.samples;
    const double pixel = 1.0 / size;
    const double step = pixel / (2.0 * n);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    Point p{(x + (sx + 0.5) / n) * pixel, (y + (sy + 0.5) / n) * pixel};
                    if (plate_distance(p, d) >= 0) continue;
                    Colour c = shade(p, d, step);
                    r += c.r, g += c.g, b += c.b;
                    ++covered;
                }
            }
            std::uint8_t* out = rgba + 4 * (static_cast<long>(y) * size + x);
            /* Straight alpha: the colour is the mean over the covered samples. */
            double k = covered ? 1.0 / covered : 0.0;
            out[0] = to_byte(r * k);
            out[1] = to_byte(g * k);
            out[2] = to_byte(b * k);
            out[3] = to_byte(static_cast<double>(covered) / (n * n));
        }
    }
    return true;
}
