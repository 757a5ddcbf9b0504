/* kmeans.cpp - seeding, Lloyd steps and their bounds. */
#include "importer/kmeans.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "importer/kmeans_nearest.h"
#include "importer/parallel.h"
#include "toolkit/colour_match_internal.h"

namespace {

/* The sums are formed per chunk of this many points, in point order, so
   the centres do not depend on how the work falls to threads; the
   assignment, where the time goes, is shared out in finer pieces, since
   the bounds leave some pieces far more work than others. */
constexpr int chunk_points = 2048;
constexpr int piece_points = 128;
/* Points searched for their nearest centres worth one more thread. */
constexpr std::size_t search_grain = 1024;
constexpr float settled = 0.02f;
thread_local int last_steps = 0;

/* splitmix64: a small generator whose sequence is fixed by its seed. */
struct Random {
    std::uint64_t state;
    double next_unit() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
};

struct CentreSet {
    std::vector<float> red, green, blue;
};

float squared(const WeightedPoints& p, std::size_t i, float r, float g, float b) {
    float dr = p.red[i] - r, dg = p.green[i] - g, db = p.blue[i] - b;
    return dr * dr + dg * dg + db * db;
}

using NearestTwo = void (*)(const CentreSlots&, float, float, float, int*, float*, float*);

void nearest_two_portable(const CentreSlots& c, float r, float g, float b, int* best, float* first, float* second) {
    nearest_two_slots<4>(c, r, g, b, best, first, second);
}

/* Set by tests from one thread while another may be importing: atomic,
   relaxed, since the value alone matters. */
std::atomic<SimdPath> chosen_path{simd_path_available(SimdPath::avx2) ? SimdPath::avx2 : SimdPath::portable};

NearestTwo nearest_two_on(SimdPath path) {
#if defined(__x86_64__)
    if (path == SimdPath::avx2) return nearest_two_slots_avx2;
#endif
    (void)path;
    return nearest_two_portable;
}

/* k-means++ on one thread: it is a small part of the time, and one
   thread keeps the draw order plain.  Each draw's running sums are kept
   as they are made, in point order, while the reaches shrink: the total
   is the last of them and the pick the first to pass the target, found by
   halving, as a scan adding the reaches in order would find it. */
void seed(const WeightedPoints& p, int k, Centre fixed, CentreSet* c) {
    const std::size_t n = p.weight.size();
    c->red.assign(k, fixed.red);
    c->green.assign(k, fixed.green);
    c->blue.assign(k, fixed.blue);
    std::vector<double> reach(n), running(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        reach[i] = p.weight[i] * squared(p, i, fixed.red, fixed.green, fixed.blue);
        running[i] = total += reach[i];
    }
    Random random{0x51A7ED5EEDull};
    for (int j = 1; j < k; ++j) {
        if (!(total > 0)) break;   /* every point sits on a centre already */
        const double target = random.next_unit() * total;
        /* running never falls, so the first above the target is where a
           reach above 0 took the sum past it. */
        std::size_t pick = static_cast<std::size_t>(std::upper_bound(running.begin(), running.end(), target) -
                                                    running.begin());
        if (pick == n) {
            pick = n - 1;
            while (reach[pick] <= 0) --pick;   /* rounding at the very end of the sum */
        }
        const float r = p.red[pick], g = p.green[pick], b = p.blue[pick];
        c->red[j] = r, c->green[j] = g, c->blue[j] = b;
        total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            reach[i] = std::min(reach[i], p.weight[i] * squared(p, i, r, g, b));
            running[i] = total += reach[i];
        }
    }
}

}  // namespace

int kmeans_last_steps() { return last_steps; }

bool kmeans_select_path(SimdPath path) {
    if (path != SimdPath::portable && path != SimdPath::avx2) return false;
    if (!simd_path_available(path)) return false;
    chosen_path.store(path, std::memory_order_relaxed);
    return true;
}

SimdPath kmeans_selected_path() { return chosen_path.load(std::memory_order_relaxed); }

std::vector<Centre> weighted_kmeans(const WeightedPoints& p, int k, Centre fixed, int threads, int max_steps) {
    const std::size_t n = p.weight.size();
    const int chunks = static_cast<int>((n + chunk_points - 1) / chunk_points);
    CentreSet c;
    seed(p, k, fixed, &c);
    /* Slots past k lie too far for any point to choose. */
    c.red.resize(256, 1.0e6f), c.green.resize(256, 1.0e6f), c.blue.resize(256, 1.0e6f);

    const NearestTwo nearest_two = nearest_two_on(chosen_path.load(std::memory_order_relaxed));
    const CentreSlots slots{c.red.data(), c.green.data(), c.blue.data()};
    std::vector<int> owner(n, -1);
    std::vector<float> upper(n, 0.0f), lower(n, 0.0f);
    std::vector<float> moved(k, 0.0f);
    /* Per chunk: weight and weighted sums per centre.  Per piece: how many
       points changed centre, and the point farthest from its centre (to
       refill an empty one). */
    const int pieces = static_cast<int>((n + piece_points - 1) / piece_points);
    std::vector<double> sums(static_cast<std::size_t>(chunks) * k * 4);
    std::vector<int> changed(pieces);
    std::vector<double> far_value(pieces);
    std::vector<std::size_t> far_point(pieces);
    constexpr int pieces_per_chunk = chunk_points / piece_points;
    std::vector<std::atomic<int>> pieces_left(chunks);
    std::vector<int> searched_in(pieces);
    std::size_t searched = n;   /* points searched for their nearest centres in the last step */

    int steps = 0;
    for (bool first = true;; first = false) {
        float most_moved = 0, next_most = 0;
        int most_moved_centre = -1;
        for (int j = 0; j < k; ++j) {
            if (moved[j] > most_moved) {
                next_most = most_moved;
                most_moved = moved[j];
                most_moved_centre = j;
            } else if (moved[j] > next_most) {
                next_most = moved[j];
            }
        }
        for (int ch = 0; ch < chunks; ++ch)
            pieces_left[ch].store(std::min(pieces_per_chunk, pieces - ch * pieces_per_chunk), std::memory_order_relaxed);
        /* Later steps search again for only some points: when that is
           little work, few threads take it, as waking many costs more than
           they would save.  The centres do not depend on it. */
        const int step_threads = static_cast<int>(
            std::clamp<std::size_t>(searched / search_grain, 1, static_cast<std::size_t>(std::max(1, thread_count(threads)))));
        run_chunks(pieces, step_threads, [&](int piece) {
            std::size_t begin = std::size_t(piece) * piece_points, end = std::min(n, begin + piece_points);
            int changes = 0, searches = 0;
            double far = -1;
            std::size_t far_at = begin;
            for (std::size_t i = begin; i < end; ++i) {
                int a = owner[i];
                if (!first) {
                    upper[i] += moved[a];
                    lower[i] -= a == most_moved_centre ? next_most : most_moved;
                }
                if (first || upper[i] >= lower[i]) {
                    float exact = first ? 0.0f : std::sqrt(squared(p, i, c.red[a], c.green[a], c.blue[a]));
                    if (!first) upper[i] = exact;
                    if (first || exact >= lower[i]) {
                        int best;
                        nearest_two(slots, p.red[i], p.green[i], p.blue[i], &best, &upper[i], &lower[i]);
                        if (best != a) ++changes;
                        ++searches;
                        owner[i] = best;
                    }
                }
                double reach = p.weight[i] * double(upper[i]) * upper[i];
                if (reach > far) far = reach, far_at = i;
            }
            changed[piece] = changes;
            searched_in[piece] = searches;
            far_value[piece] = far;
            far_point[piece] = far_at;
            /* The last of a chunk's pieces to finish sums the chunk, in point
               order, so the sums do not depend on which thread that is. */
            const int chunk = piece / pieces_per_chunk;
            if (pieces_left[chunk].fetch_sub(1, std::memory_order_acq_rel) != 1) return;
            begin = std::size_t(chunk) * chunk_points, end = std::min(n, begin + chunk_points);
            double* s = &sums[std::size_t(chunk) * k * 4];
            std::fill(s, s + std::size_t(k) * 4, 0.0);
            for (std::size_t i = begin; i < end; ++i) {
                double w = p.weight[i];
                double* t = s + std::size_t(owner[i]) * 4;
                t[0] += w;
                t[1] += w * p.red[i];
                t[2] += w * p.green[i];
                t[3] += w * p.blue[i];
            }
        });
        int changes = 0;
        for (int v : changed) changes += v;
        searched = 0;
        for (int v : searched_in) searched += static_cast<std::size_t>(v);
        /* Settled: no point changed, or no centre moved more than a small
           fraction of a DAC step (about 4 of these units). */
        if (changes == 0 || steps >= max_steps || (!first && most_moved < settled)) break;
        ++steps;
        /* New centres from the chunks' sums, in chunk order. */
        int far_piece = 0;
        for (int pc = 1; pc < pieces; ++pc)
            if (far_value[pc] > far_value[far_piece]) far_piece = pc;
        bool refilled = false;
        for (int j = 1; j < k; ++j) {
            double w = 0, r = 0, g = 0, b = 0;
            for (int ch = 0; ch < chunks; ++ch) {
                const double* t = &sums[(std::size_t(ch) * k + j) * 4];
                w += t[0], r += t[1], g += t[2], b += t[3];
            }
            float nr = c.red[j], ng = c.green[j], nb = c.blue[j];
            if (w > 0) {
                nr = static_cast<float>(r / w), ng = static_cast<float>(g / w), nb = static_cast<float>(b / w);
            } else if (!refilled && far_value[far_piece] > 0) {
                /* An empty centre takes over the worst-served point; one per step,
                   so two empty centres never land on the same point. */
                std::size_t i = far_point[far_piece];
                nr = p.red[i], ng = p.green[i], nb = p.blue[i];
                refilled = true;
            }
            float dr = nr - c.red[j], dg = ng - c.green[j], db = nb - c.blue[j];
            moved[j] = std::sqrt(dr * dr + dg * dg + db * db);
            /* Rounding in the bounds must only ever loosen them. */
            if (moved[j] > 0) moved[j] = moved[j] * 1.0001f + 1e-5f;
            c.red[j] = nr, c.green[j] = ng, c.blue[j] = nb;
        }
    }
    last_steps = steps;

    std::vector<Centre> out(k);
    for (int j = 0; j < k; ++j) out[j] = {c.red[j], c.green[j], c.blue[j]};
    /* Centres no point chose carry no colour of the picture. */
    std::vector<bool> used(k, false);
    for (std::size_t i = 0; i < n; ++i) used[owner[i]] = true;
    for (int j = 1; j < k; ++j)
        if (!used[j]) out[j] = fixed;
    return out;
}
