/* light_path_test.cpp - the light path's figure, and the rule that hands
   the light between path and pointer, driven by a clock the test holds. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "machine/mode13.h"
#include "platform/light_path.h"

namespace {

/* The figure, as the header describes it, in libm's floating point. */
void figure(int step, int steps, double* x, double* y) {
    const double t = 2 * M_PI * step / steps;
    *x = mode13_driver_centre_x + 240 * std::cos(t);
    *y = mode13_driver_centre_y + 70 * std::sin(2 * t);
}

TEST(LightPath, IsAClosedFigureEightOverTheScreen) {
    for (int steps : {1, 3, 7, 60, light_path_default_steps, 240, 997}) {
        std::set<std::pair<int, int>> seen;
        int px = 0, py = 0;
        light_path_position(steps - 1, steps, &px, &py);
        for (int k = 0; k < steps; ++k) {
            int x = 0, y = 0;
            light_path_position(k, steps, &x, &y);
            double fx, fy;
            figure(k, steps, &fx, &fy);
            EXPECT_NEAR(x, fx, 0.5 + 1e-9) << "step " << k << " of " << steps;
            EXPECT_NEAR(y, fy, 0.5 + 1e-9) << "step " << k << " of " << steps;
            EXPECT_TRUE(x >= 0 && x < mode13_driver_width && y >= 0 && y < mode13_driver_height);
            /* Any step is taken modulo the loop: the step after the last is the first. */
            int wx = 0, wy = 0;
            light_path_position(k + steps, steps, &wx, &wy);
            EXPECT_EQ(std::make_pair(wx, wy), std::make_pair(x, y));
            light_path_position(k - steps, steps, &wx, &wy);
            EXPECT_EQ(std::make_pair(wx, wy), std::make_pair(x, y));
            /* Smooth: one step of the default loop moves the light no more than
               the figure's fastest arc (7.6 + 4.4 units) and the rounding of both ends. */
            if (steps == light_path_default_steps) {
                EXPECT_LE(std::abs(x - px) + std::abs(y - py), 14) << "step " << k;
                EXPECT_GT(std::abs(x - px) + std::abs(y - py), 0) << "step " << k;
            }
            px = x;
            py = y;
            seen.insert({x, y});
        }
        if (steps == light_path_default_steps) {
            EXPECT_GT(seen.size(), 190u);
        }
    }
}

TEST(LightPath, DefaultLoopLastsFourSecondsOfWholeCentiseconds) {
    EXPECT_EQ(light_path_default_steps * light_path_ticks_per_step, 400);
}

LightPointerRead still(unsigned buttons = 0) { return {false, 0, 0, buttons}; }
LightPointerRead moved_to(int x, int y, unsigned buttons = 0) { return {true, x, y, buttons}; }

/* The path's position for a step, to compare reads with. */
std::pair<int, int> at(int step, int steps = light_path_default_steps) {
    int x = 0, y = 0;
    light_path_position(step, steps, &x, &y);
    return {x, y};
}

std::pair<int, int> where(const LightRead& r) { return {r.x, r.y}; }

TEST(LightRule, ThePathStepsOnTheClockAndRepeatsBetweenSteps) {
    LightRule rule = light_rule_start({});
    /* The first read takes step 0 at once, whatever the clock says. */
    LightRead r = light_rule_read(&rule, 5000, still());
    EXPECT_TRUE(r.from_path && r.has_position);
    EXPECT_EQ(where(r), at(0));
    EXPECT_EQ(light_rule_ticks_to_next_step(rule, 5000), light_path_ticks_per_step);
    /* Reads before the next step is due repeat it. */
    r = light_rule_read(&rule, 5001, still());
    EXPECT_EQ(where(r), at(0));
    EXPECT_EQ(light_rule_ticks_to_next_step(rule, 5001), 1);
    r = light_rule_read(&rule, 5002, still());
    EXPECT_EQ(where(r), at(1));
    /* A late read takes only the next step: no step is ever skipped. */
    r = light_rule_read(&rule, 5100, still());
    EXPECT_EQ(where(r), at(2));
    r = light_rule_read(&rule, 5101, still());
    EXPECT_EQ(where(r), at(2));
    /* The loop goes round for ever. */
    for (int k = 3; k < light_path_default_steps + 3; ++k) {
        r = light_rule_read(&rule, 6000 + 2 * k, still());
        EXPECT_EQ(where(r), at(k)) << "step " << k;
        EXPECT_FALSE(r.loop_done);
    }
}

TEST(LightRule, ThePointerTakesTheLightAndThePathTakesItBackAfterTheIdleTime) {
    LightRuleSettings settings;
    settings.idle_ticks = 1000;
    LightRule rule = light_rule_start(settings);
    light_rule_read(&rule, 0, still());
    /* Reports as the run starts only say where the pointer is, as a window
       opening under it does; a report of the same place is no move either. */
    LightRead r = light_rule_read(&rule, 1, moved_to(90, 50));
    EXPECT_TRUE(r.from_path);
    r = light_rule_read(&rule, light_rule_settle_ticks - 1, moved_to(80, 50));
    EXPECT_TRUE(r.from_path);
    EXPECT_EQ(where(r), at(1));
    r = light_rule_read(&rule, light_rule_settle_ticks + 1, moved_to(80, 50));
    EXPECT_TRUE(r.from_path);
    EXPECT_EQ(where(r), at(2));
    r = light_rule_read(&rule, light_rule_settle_ticks + 3, moved_to(100, 50, 1));
    EXPECT_FALSE(r.from_path);
    EXPECT_FALSE(light_rule_path_holds_light(rule));
    EXPECT_TRUE(r.has_position);
    EXPECT_EQ(where(r), std::make_pair(100, 50));
    EXPECT_EQ(r.buttons, 1u);
    EXPECT_EQ(light_rule_ticks_to_next_step(rule, 60), 0);
    /* A still pointer keeps it, its position unchanged, until the idle time passes. */
    r = light_rule_read(&rule, light_rule_settle_ticks + 1002, still(4));
    EXPECT_FALSE(r.from_path || r.has_position);
    EXPECT_EQ(r.buttons, 4u);
    const std::int32_t t = light_rule_settle_ticks + 1003;
    r = light_rule_read(&rule, t, moved_to(200, 60));   /* moved again: the wait starts again */
    EXPECT_EQ(where(r), std::make_pair(200, 60));
    r = light_rule_read(&rule, t + 999, still());
    EXPECT_FALSE(r.from_path);
    r = light_rule_read(&rule, t + 1000, still());
    EXPECT_TRUE(r.from_path);
    EXPECT_EQ(where(r), at(3)) << "the path goes on from the step it had reached";
    r = light_rule_read(&rule, t + 1001, still());
    EXPECT_EQ(where(r), at(3));
    r = light_rule_read(&rule, t + 1002, still());
    EXPECT_EQ(where(r), at(4));
    /* Once the run has settled, a first report of a place is a move. */
    LightRule fresh = light_rule_start(settings);
    light_rule_read(&fresh, 0, still());
    EXPECT_FALSE(light_rule_read(&fresh, light_rule_settle_ticks, moved_to(5, 5)).from_path);
}

TEST(LightRule, ButtonsAreThePointersWhoeverHoldsTheLight) {
    LightRule rule = light_rule_start({});
    for (unsigned buttons : {0u, 1u, 2u, 3u, 4u, 7u}) {
        const LightRead r = light_rule_read(&rule, 0, still(buttons));
        EXPECT_TRUE(r.from_path);
        EXPECT_EQ(r.buttons, buttons);
    }
}

TEST(LightRule, OneLoopIgnoresThePointerAndEndsWithTheRightButton) {
    const int steps = 5;
    LightRuleSettings settings;
    settings.steps = steps;
    settings.loop_once = true;
    settings.idle_ticks = 1;
    LightRule rule = light_rule_start(settings);
    std::int32_t now = 0;
    for (int k = 0; k < steps; ++k) {
        if (k > 0) {
            const LightRead repeat = light_rule_read(&rule, now - 1, moved_to(7, 7));   /* not due: held */
            EXPECT_EQ(where(repeat), at(k - 1, steps));
        }
        const LightRead r = light_rule_read(&rule, now, moved_to(3, 3, 1));
        EXPECT_TRUE(r.from_path);
        EXPECT_FALSE(r.loop_done);
        EXPECT_EQ(where(r), at(k, steps)) << "step " << k;
        EXPECT_EQ(r.buttons, 1u);
        now += light_path_ticks_per_step;
    }
    EXPECT_EQ(light_rule_ticks_to_next_step(rule, now - 1), 1) << "the end waits a step's time too";
    const LightRead early = light_rule_read(&rule, now - 1, still());
    EXPECT_FALSE(early.loop_done);
    EXPECT_EQ(where(early), at(steps - 1, steps));
    const LightRead end = light_rule_read(&rule, now, still());
    EXPECT_TRUE(end.loop_done);
    EXPECT_EQ(end.buttons, 2u);
    EXPECT_EQ(where(end), at(steps - 1, steps)) << "the light stays where the loop ended";
}

}  // namespace
