/* nearest_integer.cpp - the sorted walk behind the exact integer searches. */
#include "toolkit/nearest_integer.h"

#include "toolkit/nearest_integer_internal.h"

#include <algorithm>

namespace {

constexpr int no_entry = 256;
constexpr int memo_slot_bits = 14;
static_assert(NearestIntegerMemo::slots == 1 << memo_slot_bits);

/* The best so far: `real` is false while it is still the rule's starting
   guess, which an entry at the same distance does not displace. */
struct Best {
    std::int64_t distance;
    int entry;
    bool real;
};

/* `unit`: every weight 1 (Doom's and Quake's distance), known at compile
   time so the walk does no multiplications by them. */
template <bool unit = false>
inline std::int64_t distance_at(const NearestIntegerSet& set, const std::int32_t target[3], int k) {
    const NearestIntegerCandidate& p = set.candidate[k];
    std::int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        const std::int64_t d = static_cast<std::int64_t>(target[c]) - p.value[c];
        sum += (unit ? 1 : set.weight[c]) * d * d;
    }
    return sum;
}

/* Entry k against the best, without branches on the outcome: which entry
   wins is as hard to predict as a coin, and the walk visits few. */
template <bool unit>
inline void consider(const NearestIntegerSet& set, const std::int32_t target[3], int k, Best* best) {
    const std::int64_t d = distance_at<unit>(set, target, k);
    const int entry = set.candidate[k].index;
    const bool better = (d < best->distance) | ((d == best->distance) & best->real & (entry < best->entry));
    best->distance = better ? d : best->distance;
    best->entry = better ? entry : best->entry;
    best->real = better | best->real;
}

/* The first sorted place whose key is at least t: the bucket of the
   smallest sum S with scale * S >= t, then any keys of the bucket below t
   stepped over (none while the buckets are single sums). */
inline int first_key_at_least(const NearestIntegerSet& set, std::int64_t t) {
    if (t <= 0) return 0;
    const std::int64_t sum = set.scale_shift >= 0 ? (t + set.scale - 1) >> set.scale_shift
                                                  : (t + set.scale - 1) / set.scale;
    const std::int64_t bucket = sum >> set.bucket_shift;
    if (bucket > set.last_bucket) return set.count;
    int k = set.bucket_start[bucket];
    while (k < set.count && set.candidate[k].key < t) ++k;
    return k;
}

/* Walks out from the target's key both ways.  It stops only where the
   key difference alone proves the rest farther than the best, so every
   entry that could tie the best is still seen. */
template <bool unit>
int walk_with(const NearestIntegerSet& set, const std::int32_t target[3], std::int64_t t, int start, Best best) {
    const std::int64_t w = unit ? 3 : set.weight_sum;
    if (best.entry == no_entry) {
        const int k = start < set.count ? start : set.count - 1;
        best = {distance_at<unit>(set, target, k), set.candidate[k].index, true};
    }
    for (int k = start; k < set.count; ++k) {
        const std::int64_t d = set.candidate[k].key - t;
        if (d * d > w * best.distance) break;
        consider<unit>(set, target, k, &best);
    }
    for (int k = start - 1; k >= 0; --k) {
        const std::int64_t d = t - set.candidate[k].key;
        if (d * d > w * best.distance) break;
        consider<unit>(set, target, k, &best);
    }
    return best.entry;
}

int walk(const NearestIntegerSet& set, const std::int32_t target[3], Best best) {
    std::int64_t t = 0;
    for (int c = 0; c < 3; ++c) t += set.weight[c] * target[c];
    const int start = first_key_at_least(set, t);
#if defined(__x86_64__)
    if (set.path == SimdPath::avx2 && nearest_integer_fits_32_bits(set, target)) {
        const NearestIntegerFound found =
            nearest_integer_walk_avx2(set, target, t, start, best.entry == no_entry ? INT64_MAX : best.distance);
        if (best.entry == no_entry || found.distance < best.distance) return found.entry;
        /* The rule's starting guess keeps a tie; a real entry at the same
           distance loses it only to a lower index. */
        if (found.distance == best.distance && best.real) return std::min(found.entry, best.entry);
        return best.entry;
    }
#endif
    const bool unit = set.weight[0] == 1 && set.weight[1] == 1 && set.weight[2] == 1;
    return unit ? walk_with<true>(set, target, t, start, best) : walk_with<false>(set, target, t, start, best);
}

}  // namespace

bool nearest_integer_fits_32_bits(const NearestIntegerSet& set, const std::int32_t target[3]) {
    std::int64_t gap = 0;
    for (int c = 0; c < 3; ++c)
        gap = std::max({gap, static_cast<std::int64_t>(target[c]) - set.value_low[c],
                        static_cast<std::int64_t>(set.value_high[c]) - target[c]});
    return set.weight_sum * gap * gap < (std::int64_t{1} << 31);
}

void nearest_integer_prepare(NearestIntegerSet* set, const std::uint8_t (*rgb)[3], int entries, const bool* candidate,
                             const int weights[3], int scale, SimdPath path) {
    *set = NearestIntegerSet{};
    set->weight_sum = 0;
    for (int c = 0; c < 3; ++c) {
        set->weight[c] = weights[c];
        set->weight_sum += weights[c];
    }
    std::int64_t key_of[256];
    int order[256];
    int count = 0;
    for (int i = 0; i < entries; ++i) {
        key_of[i] = 0;
        for (int c = 0; c < 3; ++c) key_of[i] += set->weight[c] * rgb[i][c] * scale;
        if (!candidate || candidate[i]) order[count++] = i;
    }
    /* Stable, so entries with equal keys stay in index order. */
    std::stable_sort(order, order + count, [&](int a, int b) { return key_of[a] < key_of[b]; });
    std::fill(set->position, set->position + 256, static_cast<std::int16_t>(-1));
    for (int k = 0; k < count; ++k) {
        NearestIntegerCandidate& p = set->candidate[k];
        p.index = order[k];
        p.key = key_of[order[k]];
        for (int c = 0; c < 3; ++c) p.value[c] = static_cast<std::int32_t>(rgb[order[k]][c]) * scale;
        set->position[order[k]] = static_cast<std::int16_t>(k);
    }
    set->count = count;
    set->scale = scale;
    set->scale_shift = -1;
    for (int s = 0; s < 31; ++s)
        if ((1 << s) == scale) set->scale_shift = s;
    const std::int64_t largest = count > 0 ? set->candidate[count - 1].key / scale : 0;
    while ((largest >> set->bucket_shift) >= NearestIntegerSet::buckets) ++set->bucket_shift;
    set->last_bucket = static_cast<int>(largest >> set->bucket_shift);
    for (int b = 0, k = 0; b <= set->last_bucket; ++b) {
        const std::int64_t first_sum = static_cast<std::int64_t>(b) << set->bucket_shift;
        while (k < count && set->candidate[k].key < first_sum * scale) ++k;
        set->bucket_start[b] = static_cast<std::int16_t>(k);
    }
    set->lowest = count > 0 ? *std::min_element(order, order + count) : -1;
    set->path = path == SimdPath::avx2 && simd_path_available(SimdPath::avx2) ? SimdPath::avx2 : SimdPath::portable;
    if (count == 0) return;
    constexpr int pad = NearestIntegerSet::lane_pad;
    for (int c = 0; c < 3; ++c) {
        set->value_low[c] = set->value_high[c] = set->candidate[0].value[c];
        for (int k = 0; k < count; ++k) {
            set->value_low[c] = std::min(set->value_low[c], set->candidate[k].value[c]);
            set->value_high[c] = std::max(set->value_high[c], set->candidate[k].value[c]);
        }
    }
    for (int at = 0; at < count + 2 * pad; ++at) {
        const NearestIntegerCandidate& p = set->candidate[std::clamp(at - pad, 0, count - 1)];
        for (int c = 0; c < 3; ++c) set->lane_value[c][at] = p.value[c];
        set->lane_index[at] = p.index;
    }
}

int nearest_integer(const NearestIntegerSet& set, const std::int32_t target[3], int hint) {
    if (set.count == 0) return -1;
    Best best{0, no_entry, false};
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

int nearest_integer_remembered(const NearestIntegerSet& set, NearestIntegerMemo* memo, NearestStart start,
                               const std::int32_t target[3], int hint) {
    auto search = [&] {
        if (start == NearestStart::plain) return nearest_integer(set, target, hint);
        std::int64_t length = 0;
        for (int c = 0; c < 3; ++c) length += static_cast<std::int64_t>(target[c]) * target[c];
        return nearest_integer_from(set, target, 2 * length, hint);
    };
    /* Ten bits a channel keep the memo small enough to stay in cache. */
    constexpr std::int32_t low = -256, span = 1024;
    std::uint32_t key = 0;
    for (int c = 0; c < 3; ++c) {
        if (target[c] < low || target[c] >= low + span) return search();
        key = key << 10 | static_cast<std::uint32_t>(target[c] - low);
    }
    ++key;
    const std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B1u) >> (32 - memo_slot_bits));
    if (memo->key[slot] == key) return memo->answer[slot];
    const int answer = search();
    if (answer >= 0) {
        memo->key[slot] = key;
        memo->answer[slot] = static_cast<std::uint8_t>(answer);
    }
    return answer;
}

std::int64_t nearest_integer_distance(const NearestIntegerSet& set, const std::int32_t target[3], int entry) {
    return distance_at(set, target, set.position[entry]);
}
