/* nearest_integer.cpp - the sorted walk behind the exact integer searches. */
#include "toolkit/nearest_integer.h"

#include <algorithm>
#include <limits>

namespace {

/* The best so far: `real` is false while it is still the rule's starting
   guess, which an entry at the same distance does not displace. */
struct Best {
    std::int64_t distance;
    int entry;
    bool real;
};

inline std::int64_t distance_at(const NearestIntegerSet& set, const std::int32_t target[3], int k) {
    std::int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        const std::int64_t d = static_cast<std::int64_t>(target[c]) - set.value[c][k];
        sum += set.weight[c] * d * d;
    }
    return sum;
}

inline void consider(const NearestIntegerSet& set, const std::int32_t target[3], int k, Best* best) {
    const std::int64_t d = distance_at(set, target, k);
    const int entry = set.index[k];
    if (d < best->distance || (d == best->distance && best->real && entry < best->entry)) *best = {d, entry, true};
}

/* Walks out from the target's key value both ways.  An entry is skipped
   only once its key term alone is above the best, so every entry that
   could tie the best is still seen. */
int walk(const NearestIntegerSet& set, const std::int32_t target[3], Best best) {
    const std::int32_t* keys = set.value[set.key];
    const std::int64_t w = set.weight[set.key];
    const std::int32_t t = target[set.key];
    const int start = static_cast<int>(std::lower_bound(keys, keys + set.count, t) - keys);
    for (int k = start; k < set.count; ++k) {
        const std::int64_t d = static_cast<std::int64_t>(keys[k]) - t;
        if (w * d * d > best.distance) break;
        consider(set, target, k, &best);
    }
    for (int k = start - 1; k >= 0; --k) {
        const std::int64_t d = static_cast<std::int64_t>(t) - keys[k];
        if (w * d * d > best.distance) break;
        consider(set, target, k, &best);
    }
    return best.entry;
}

}  // namespace

void nearest_integer_prepare(NearestIntegerSet* set, const std::uint8_t (*rgb)[3], int entries, const bool* candidate,
                             const int weights[3], int scale) {
    *set = NearestIntegerSet{};
    int key = 0;
    for (int c = 0; c < 3; ++c) {
        set->weight[c] = weights[c];
        if (weights[c] > weights[key]) key = c;
    }
    set->key = key;
    int order[256];
    int count = 0;
    for (int i = 0; i < entries; ++i)
        if (!candidate || candidate[i]) order[count++] = i;
    /* Stable, so entries with equal keys stay in index order. */
    std::stable_sort(order, order + count, [&](int a, int b) { return rgb[a][key] < rgb[b][key]; });
    std::fill(set->position, set->position + 256, static_cast<std::int16_t>(-1));
    for (int k = 0; k < count; ++k) {
        set->index[k] = static_cast<std::uint8_t>(order[k]);
        set->position[order[k]] = static_cast<std::int16_t>(k);
        for (int c = 0; c < 3; ++c) set->value[c][k] = static_cast<std::int32_t>(rgb[order[k]][c]) * scale;
    }
    set->count = count;
    set->lowest = count > 0 ? *std::min_element(order, order + count) : -1;
}

int nearest_integer(const NearestIntegerSet& set, const std::int32_t target[3], int hint) {
    if (set.count == 0) return -1;
    Best best{std::numeric_limits<std::int64_t>::max(), 256, false};
    if (hint >= 0 && hint < 256 && set.position[hint] >= 0)
        best = {distance_at(set, target, set.position[hint]), hint, true};
    return walk(set, target, best);
}

int nearest_integer_from(const NearestIntegerSet& set, const std::int32_t target[3], std::int64_t start_distance,
                         int hint) {
    if (set.count == 0) return -1;
    Best best{start_distance, set.lowest, false};
    if (hint >= 0 && hint < 256 && set.position[hint] >= 0) {
        const std::int64_t d = distance_at(set, target, set.position[hint]);
        if (d < start_distance) best = {d, hint, true};
    }
    return walk(set, target, best);
}

std::int64_t nearest_integer_distance(const NearestIntegerSet& set, const std::int32_t target[3], int entry) {
    return distance_at(set, target, set.position[entry]);
}
