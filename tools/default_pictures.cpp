/* default_pictures.cpp - the default colour and height pictures.

   Every pixel is computed from the layout below: which material it shows,
   which ramp entry of that material (its albedo) and how high it stands.
   Distances are measured in sixteenths of a pixel with integer square
   roots, so shapes have smooth edges without any floating point.  Slopes
   are kept moderate (a bevel of 56 over 6 pixels, strokes that rise 52 over
   5.5 pixels): the demo uses the height difference of a pixel's neighbours
   as the light's offset, and steps of 10 to 60 read as relief while bigger
   jumps only look noisy. */
#include "tools/default_pictures.h"

#include <algorithm>
#include <cstdlib>

const MaterialRamp material_ramps[ramp_count] = {
    {"gunmetal", 0, {38, 38, 40}},
    {"steel blue", 51, {12, 28, 54}},
    {"brass", 102, {50, 40, 14}},
    {"copper", 153, {50, 24, 12}},
    {"patina", 204, {14, 42, 34}},
};

void make_default_palette(Palette palette) {
    for (const MaterialRamp& ramp : material_ramps) {
        for (int step = 0; step < ramp_length; ++step) {
            for (int c = 0; c < 3; ++c) {
                int hue = ramp.hue[c];
                /* Below the hue: the hue scaled toward black, as the shade
                   table darkens; above it: moved toward white, as it
                   brightens, so darkened and brightened colours find their
                   match in the same ramp. */
                int v = step <= ramp_hue_entry
                            ? hue * (step + 2) / (ramp_hue_entry + 2)
                            : hue + (63 - hue) * (step - ramp_hue_entry) / 23;
                palette[ramp.first + step][c] = static_cast<std::uint8_t>(v);
            }
        }
    }
    palette[255][0] = palette[255][1] = palette[255][2] = 0;
}

std::uint8_t material_colour(Material material, int step) {
    step = std::clamp(step, 0, ramp_length - 1);
    return static_cast<std::uint8_t>(material_ramps[material].first + step);
}

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr int S = 16;   /* sub-pixel units per pixel */

struct Point {
    int x, y;   /* sub-pixel units */
};

struct Rect {
    int x0, y0, x1, y1;   /* pixels, inclusive */
    int radius;           /* corner radius, pixels */
};

int isqrt(std::int64_t n) {
    if (n <= 0) return 0;
    std::int64_t r = 0, bit = std::int64_t{1} << 40;
    while (bit > n) bit >>= 2;
    while (bit != 0) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int>(r);
}

/* A hash of the pixel and a seed: the fixed-seed randomness of the textures. */
std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

/* -range..range */
int noise(int x, int y, std::uint32_t seed, int range) {
    return static_cast<int>(hash(x, y, seed) % static_cast<std::uint32_t>(2 * range + 1)) - range;
}

/* Streaks along the rows, as brushed metal: a run of noise averaged. */
int brushed(int x, int y, std::uint32_t seed) {
    int sum = 0;
    for (int k = -4; k <= 4; ++k) sum += noise(x + k, y, seed, 3);
    return sum / 4;
}

/* Smooth blobs, as hammered metal: noise on an 8-pixel grid, interpolated. */
int hammered(int x, int y, std::uint32_t seed) {
    int gx = x >> 3, gy = y >> 3, fx = x & 7, fy = y & 7;
    int a = noise(gx, gy, seed, 8), b = noise(gx + 1, gy, seed, 8);
    int c = noise(gx, gy + 1, seed, 8), d = noise(gx + 1, gy + 1, seed, 8);
    int top = a * (8 - fx) + b * fx, bottom = c * (8 - fx) + d * fx;
    return (top * (8 - fy) + bottom * fy) / 128;   /* about -4..4 */
}

Point centre_of(int x, int y) { return {x * S + S / 2, y * S + S / 2}; }

/* Distance from p to the segment a-b, in sub-pixel units. */
int segment_distance(Point p, Point a, Point b) {
    std::int64_t abx = b.x - a.x, aby = b.y - a.y;
    std::int64_t apx = p.x - a.x, apy = p.y - a.y;
    std::int64_t along = apx * abx + apy * aby;
    std::int64_t length2 = abx * abx + aby * aby;
    std::int64_t ap2 = apx * apx + apy * apy;
    if (along <= 0 || length2 == 0) return isqrt(ap2);
    if (along >= length2) {
        std::int64_t bpx = p.x - b.x, bpy = p.y - b.y;
        return isqrt(bpx * bpx + bpy * bpy);
    }
    return isqrt(ap2 - along * along / length2);
}

/* How far inside the rounded rectangle p lies (negative outside). */
int depth_inside(Point p, const Rect& r) {
    int R = r.radius * S;
    int dx = std::min(p.x - r.x0 * S, (r.x1 + 1) * S - p.x);
    int dy = std::min(p.y - r.y0 * S, (r.y1 + 1) * S - p.y);
    if (dx < R && dy < R) {
        std::int64_t cx = R - dx, cy = R - dy;
        return R - isqrt(cx * cx + cy * cy);
    }
    return std::min(dx, dy);
}

/* A flat bevel: rises `rise` over `width` pixels of depth. */
int bevel(int depth, int width, int rise) { return rise * std::clamp(depth, 0, width * S) / (width * S); }

/* A rounded stroke or dome of radius `radius` (sub-pixel units): `rise` at
   the centre, 0 at the rim, parabolic between. */
int cushion(int distance, int radius, int rise) {
    if (distance >= radius) return 0;
    std::int64_t r2 = std::int64_t{radius} * radius, d2 = std::int64_t{distance} * distance;
    return static_cast<int>(rise * (r2 - d2) / r2);
}

/* ---- The lettering: QUORVEL as polylines on a grid of 8 x 16 units ---- */

struct Stroke {
    int count;
    int points[10][2];
};

struct Letter {
    int count;
    Stroke strokes[2];
};

constexpr Letter letter_q = {2, {{9, {{3, 0}, {5, 0}, {8, 3}, {8, 13}, {5, 16}, {3, 16}, {0, 13}, {0, 3}, {3, 0}}},
                                 {2, {{5, 11}, {9, 16}}}}};
constexpr Letter letter_u = {1, {{6, {{0, 0}, {0, 13}, {3, 16}, {5, 16}, {8, 13}, {8, 0}}}}};
constexpr Letter letter_o = {1, {{9, {{3, 0}, {5, 0}, {8, 3}, {8, 13}, {5, 16}, {3, 16}, {0, 13}, {0, 3}, {3, 0}}}}};
constexpr Letter letter_r = {2, {{7, {{0, 16}, {0, 0}, {6, 0}, {8, 2}, {8, 6}, {6, 8}, {0, 8}}},
                                 {2, {{4, 8}, {8, 16}}}}};
constexpr Letter letter_v = {1, {{3, {{0, 0}, {4, 16}, {8, 0}}}}};
constexpr Letter letter_e = {2, {{4, {{8, 0}, {0, 0}, {0, 16}, {8, 16}}}, {2, {{0, 8}, {6, 8}}}}};
constexpr Letter letter_l = {1, {{3, {{0, 0}, {0, 16}, {8, 16}}}}};
constexpr const Letter* title[] = {&letter_q, &letter_u, &letter_o, &letter_r, &letter_v, &letter_e, &letter_l};

constexpr int unit_x = 44;             /* 2.75 pixels */
constexpr int unit_y = 48;             /* 3 pixels */
constexpr int stroke_radius = 88;      /* 5.5 pixels */
constexpr int letter_advance = 38 * S; /* 22 px of centreline, 11 of stroke, 5 of gap */
constexpr int title_left = 35 * S;     /* first centreline, so the word sits centred */
constexpr int title_top = 33 * S;

/* Distance from p to the nearest stroke of the title. */
int title_distance(Point p) {
    int best = 1 << 30;
    int n = static_cast<int>(sizeof title / sizeof title[0]);
    for (int i = 0; i < n; ++i) {
        int ox = title_left + i * letter_advance;
        if (p.x < ox - 2 * stroke_radius || p.x > ox + 9 * unit_x + 2 * stroke_radius) continue;
        for (int s = 0; s < title[i]->count; ++s) {
            const Stroke& st = title[i]->strokes[s];
            for (int k = 0; k + 1 < st.count; ++k) {
                Point a{ox + st.points[k][0] * unit_x, title_top + st.points[k][1] * unit_y};
                Point b{ox + st.points[k + 1][0] * unit_x, title_top + st.points[k + 1][1] * unit_y};
                best = std::min(best, segment_distance(p, a, b));
            }
        }
    }
    return best;
}

/* ---- Layout ---- */

constexpr int plate_height = 60;
constexpr int panel_rise = 56;
constexpr int panel_bevel = 6;
constexpr Rect title_panel = {12, 10, 307, 104, 8};
constexpr Rect tread_panel = {12, 114, 104, 186, 6};
constexpr Rect emblem_panel = {114, 114, 205, 186, 6};
constexpr Rect vent_panel = {215, 114, 307, 186, 6};

struct Pixel {
    int height;
    Material material;
    int step;
};

void add_rivet(Pixel* px, Point p, Point at, Material material) {
    int d = segment_distance(p, at, at);
    int radius = 4 * S + 8;
    if (d >= radius) return;
    px->height += cushion(d, radius, 22);
    px->material = material;
    px->step = 31 - d / (2 * S);   /* a touch darker toward the rim */
}

/* Rivets along the plate between and around the panels. */
void plate_rivets(Pixel* px, Point p) {
    static const int rows[] = {5, 109, 192};
    for (int row : rows)
        for (int k = 0; k <= 8; ++k) add_rivet(px, p, centre_of(8 + 38 * k, row), gunmetal);
}

void panel_corner_rivets(Pixel* px, Point p, const Rect& r, Material material) {
    const int inset = 11;
    add_rivet(px, p, centre_of(r.x0 + inset, r.y0 + inset), material);
    add_rivet(px, p, centre_of(r.x1 - inset, r.y0 + inset), material);
    add_rivet(px, p, centre_of(r.x0 + inset, r.y1 - inset), material);
    add_rivet(px, p, centre_of(r.x1 - inset, r.y1 - inset), material);
}

void title_panel_pixel(Pixel* px, Point p, int depth, int x, int y) {
    px->height = plate_height + bevel(depth, panel_bevel, panel_rise) + brushed(x, y, 11) / 2;
    px->material = steel;
    px->step = 27 + brushed(x, y, 12) / 2;
    /* An engraved line inset along the panel's edge, V-shaped, 3 px wide. */
    int groove = std::abs(depth - (10 * S + 8));
    if (groove < 24) {
        px->height -= 14 * (24 - groove) / 24;
        px->step = 21;
    }
    int d = title_distance(p);
    if (d < stroke_radius) {
        px->height += cushion(d, stroke_radius, 52);
        px->material = brass;
        px->step = 30 + hammered(x, y, 13) / 3;
    }
}

/* Diamond tread: short raised bars, alternately leaning left and right. */
void tread_panel_pixel(Pixel* px, Point p, int depth, int x, int y, const Rect& r) {
    px->height = plate_height + bevel(depth, panel_bevel, panel_rise) + hammered(x, y, 21);
    px->material = copper;
    px->step = 27 + hammered(x, y, 22) / 2;
    const int cell = 12;
    int cx = (x - r.x0 - 9) / cell, cy = (y - r.y0 - 9) / cell;
    int cells_x = (r.x1 - r.x0 - 17) / cell, cells_y = (r.y1 - r.y0 - 17) / cell;
    if (x - r.x0 - 9 < 0 || y - r.y0 - 9 < 0 || cx >= cells_x || cy >= cells_y) return;
    Point mid = centre_of(r.x0 + 9 + cx * cell + cell / 2, r.y0 + 9 + cy * cell + cell / 2);
    int lean = ((cx + cy) & 1) ? 1 : -1;
    Point a{mid.x - 56, mid.y - 56 * lean}, b{mid.x + 56, mid.y + 56 * lean};
    int d = segment_distance(p, a, b);
    int radius = 2 * S + 10;
    if (d < radius) {
        px->height += cushion(d, radius, 14);
        px->step += 2;
    }
}

/* A round emblem: a raised disc with concentric ripples and a centre dome. */
void emblem_panel_pixel(Pixel* px, Point p, int depth, int x, int y, const Rect& r) {
    px->height = plate_height + bevel(depth, panel_bevel, panel_rise) + brushed(x, y, 31) / 2;
    px->material = patina;
    px->step = 26 + hammered(x, y, 32) / 2;
    Point mid{(r.x0 + r.x1 + 1) * S / 2, (r.y0 + r.y1 + 1) * S / 2};
    int d = segment_distance(p, mid, mid);
    const int disc = 30 * S;
    if (d < disc) {
        px->height += bevel(disc - d, 4, 12);
        px->step = 28;
    }
    const int rings = 25 * S, period = 6 * S;
    if (d < rings) {
        int phase = d % period;
        int tri = std::abs(2 * phase - period);   /* 0..period: a ridge every period */
        px->height += 14 * tri / period;
        px->step = 29 - 2 * tri / period;
    }
    const int dome = 8 * S;
    if (d < dome) {
        px->height += cushion(d, dome, 22);
        px->material = brass;
        px->step = 30;
    }
}

/* Engraved vent slots with rounded ends and darkened insides. */
void vent_panel_pixel(Pixel* px, Point p, int depth, int x, int y, const Rect& r) {
    px->height = plate_height + bevel(depth, panel_bevel, panel_rise) + brushed(x, y, 41) / 2;
    px->material = steel;
    px->step = 25 + brushed(x, y, 42) / 2;
    const int slot_radius = 3 * S + 8, wall = 3 * S;
    for (int k = 0; k < 5; ++k) {
        int row = r.y0 + 14 + 11 * k;
        Point a = centre_of(r.x0 + 22, row), b = centre_of(r.x1 - 22, row);
        int d = segment_distance(p, a, b);
        if (d < slot_radius) {
            int inside = std::min(slot_radius - d, wall);
            px->height -= 30 * inside / wall;
            /* The inside is shadowed grey metal, not dark blue: a dark blue
               brightened toward white would pass through the greys. */
            px->material = gunmetal;
            px->step = 24 - 10 * inside / wall;
        }
    }
}

Pixel layout_pixel(int x, int y) {
    Point p = centre_of(x, y);
    Pixel px{plate_height + brushed(x, y, 1), gunmetal, 23 + brushed(x, y, 2) / 2};
    plate_rivets(&px, p);

    int depth = depth_inside(p, title_panel);
    if (depth > 0) title_panel_pixel(&px, p, depth, x, y);
    depth = depth_inside(p, tread_panel);
    if (depth > 0) {
        tread_panel_pixel(&px, p, depth, x, y, tread_panel);
        panel_corner_rivets(&px, p, tread_panel, brass);
    }
    depth = depth_inside(p, emblem_panel);
    if (depth > 0) {
        emblem_panel_pixel(&px, p, depth, x, y, emblem_panel);
        panel_corner_rivets(&px, p, emblem_panel, copper);
    }
    depth = depth_inside(p, vent_panel);
    if (depth > 0) {
        vent_panel_pixel(&px, p, depth, x, y, vent_panel);
        panel_corner_rivets(&px, p, vent_panel, copper);
    }
    return px;
}

}  // namespace

void draw_default_pictures(std::uint8_t* colour, std::uint8_t* height) {
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            Pixel px = layout_pixel(x, y);
            colour[y * W + x] = material_colour(px.material, px.step);
            height[y * W + x] = static_cast<std::uint8_t>(std::clamp(px.height, 0, 255));
        }
    }
}
