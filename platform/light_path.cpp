/* light_path.cpp - the figure eight and the hand-over between path and pointer. */
#include "platform/light_path.h"

#include <cmath>

#include "machine/mode13.h"
#include "machine/pointer.h"

namespace {

/* The figure's half-widths in driver units: the light sweeps most of the
   picture and never reaches the edges, where half the relief is dark. */
constexpr int half_width = 240;
constexpr int half_height = 70;

/* sin(2 pi num / den) for 0 <= num, 0 < den.  The quadrant is found in
   integers and the rest is a Taylor series on [0, pi/2) evaluated by
   Horner's rule: additions and multiplications only (no fused ones, by the
   build's -ffp-contract=off), so the page and every native build agree to
   the last bit, as a libm's sin need not. */
double turn_sine(long long num, long long den) {
    num %= den;
    const long long quadrant = (4 * num) / den;
    const long long rest = 4 * num - quadrant * den;
    constexpr double half_pi = 1.5707963267948966;
    const double x = half_pi * static_cast<double>(rest) / static_cast<double>(den);
    const double x2 = x * x;
    const double sine =
        x * (1 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 +
        x2 * (-1.0 / 39916800 + x2 * (1.0 / 6227020800 + x2 * (-1.0 / 1307674368000))))))));
    const double cosine =
        1 + x2 * (-1.0 / 2 + x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800 +
        x2 * (1.0 / 479001600 + x2 * (-1.0 / 87178291200 + x2 * (1.0 / 20922789888000))))))));
    switch (quadrant) {
    case 0: return sine;
    case 1: return cosine;
    case 2: return -sine;
    default: return -cosine;
    }
}

int nearest(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

void light_path_position(int step, int steps, int* driver_x, int* driver_y) {
    if (steps < 1) steps = 1;
    long long k = step % steps;
    if (k < 0) k += steps;
    /* x = cos(t), y = sin(2t): one crossing at the centre, the loop closed. */
    *driver_x = mode13_driver_centre_x + nearest(half_width * turn_sine(4 * k + steps, 4LL * steps));
    *driver_y = mode13_driver_centre_y + nearest(half_height * turn_sine(2 * k, steps));
}

LightRule light_rule_start(const LightRuleSettings& settings) {
    LightRule rule;
    rule.settings = settings;
    if (rule.settings.steps < 1) rule.settings.steps = 1;
    light_path_position(0, rule.settings.steps, &rule.x, &rule.y);
    return rule;
}

LightRead light_rule_read(LightRule* rule, std::int32_t now, const LightPointerRead& pointer) {
    const LightRuleSettings& s = rule->settings;
    if (!rule->read_before) {
        rule->read_before = true;
        rule->first_read = now;
    }
    bool moved = false;
    if (pointer.moved) {
        const bool same_place = rule->pointer_known && pointer.x == rule->pointer_x && pointer.y == rule->pointer_y;
        moved = !same_place && now - rule->first_read >= light_rule_settle_ticks;
        rule->pointer_known = true;
        rule->pointer_x = pointer.x;
        rule->pointer_y = pointer.y;
    }
    if (!s.loop_once) {
        if (moved) {
            rule->path_holds_light = false;
            rule->last_pointer_move = now;
        } else if (!rule->path_holds_light && now - rule->last_pointer_move >= s.idle_ticks) {
            rule->path_holds_light = true;
            rule->next_step_due = now;   /* back at once, from the step it had reached */
        }
    }
    LightRead read{};
    read.buttons = pointer.buttons;
    if (!rule->path_holds_light) {
        read.has_position = pointer.moved;
        read.x = pointer.x;
        read.y = pointer.y;
        return read;
    }
    read.from_path = true;
    if (!rule->started || now - rule->next_step_due >= 0) {
        if (s.loop_once && rule->next_step == s.steps) {
            /* The loop is drawn: the next read is its end, as a script's last line. */
            read.loop_done = true;
            read.buttons = pointer_button_bit(PointerButton::right);
        } else {
            light_path_position(rule->next_step, s.steps, &rule->x, &rule->y);
            rule->next_step = s.loop_once ? rule->next_step + 1 : (rule->next_step + 1) % s.steps;
            rule->next_step_due = now + light_path_ticks_per_step;
            rule->started = true;
        }
    }
    read.has_position = true;
    read.x = rule->x;
    read.y = rule->y;
    return read;
}

std::int32_t light_rule_ticks_to_next_step(const LightRule& rule, std::int32_t now) {
    if (!rule.path_holds_light || !rule.started) return 0;
    const std::int32_t left = rule.next_step_due - now;
    return left > 0 ? left : 0;
}

bool light_rule_path_holds_light(const LightRule& rule) { return rule.path_holds_light; }
