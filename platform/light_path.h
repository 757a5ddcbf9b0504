/* light_path.h - a light that moves by itself (QUORVEL_LIGHT=path), and
   the rule that hands the light between that path and the pointer.

   The path is a closed figure eight (a 1:2 Lissajous figure) over the
   screen, in driver units, a whole number of steps a loop.  It feeds the
   mouse driver as a mouse script does: one step per position read, so
   every frame is the demo's own frame for that position.  Steps are paced
   by the program's 100-tick clock, light_path_ticks_per_step ticks apart
   (50 a second): a whole number of ticks, and of GIF centiseconds, so a
   recorded loop plays at the pace it was drawn.  The default loop of 200
   steps lasts 4 s.

   The rule: the path holds the light from the start; a pointer move takes
   it over at once.  A report of the place last reported is no move, and
   reports in the first light_rule_settle_ticks from the first read only
   say where the pointer is: a window opening under the pointer reports it
   there as it opens; after `idle_ticks` without a pointer move the path takes
   it back, going on from the step it had reached.  The buttons are always
   the pointer's, so the right button ends the run whoever holds the light.
   Recording one loop (`loop_once`), the path keeps the light whatever the
   pointer does, and after its last step the rule asks for the right
   button, as a script's last line would, so the run ends by itself.

   Pure: nothing here reads a clock or the pointer; the caller hands in the
   time and what the pointer record said, so a test drives it. */
#pragma once

#include <cstdint>

#include "process/settings.h"

constexpr int light_path_default_steps = 200;
constexpr int light_path_ticks_per_step = 2;
constexpr int light_rule_settle_ticks = 50;

/* Where step `step` puts the light, in driver units (x 0..639, y 0..199),
   for a loop of `steps` steps (at least 1); any `step` is taken modulo
   `steps`, so step `steps` is step 0.  Computed with additions and
   multiplications of doubles only, so every build gives the same
   positions. */
void light_path_position(int step, int steps, int* driver_x, int* driver_y);

struct LightRuleSettings {
    int steps = light_path_default_steps;
    std::int32_t idle_ticks = light_idle_default_seconds * 100;
    bool loop_once = false;
};

struct LightRule {
    LightRuleSettings settings;
    bool path_holds_light = true;
    bool started = false;             /* a step was taken */
    int next_step = 0;                /* the path's next step, 0..steps (steps: the loop is done) */
    int x = 0, y = 0;                 /* the path's current position */
    std::int32_t next_step_due = 0;   /* the tick from which the next step may be taken */
    std::int32_t last_pointer_move = 0;
    std::int32_t first_read = 0;      /* the tick of the first read */
    bool read_before = false;
    bool pointer_known = false;       /* the pointer reported its place */
    int pointer_x = 0, pointer_y = 0; /* where it last reported */
};

/* What the pointer record said at this read (pointer.h's pointer_read). */
struct LightPointerRead {
    bool moved;
    int x, y;
    unsigned buttons;
};

/* What one read gives the driver. */
struct LightRead {
    bool has_position;   /* false: the position stays where it is */
    int x, y;
    unsigned buttons;
    bool from_path;      /* the path held the light for this read */
    bool loop_done;      /* loop_once: the last step was taken; this read is the right button */
};

/* A rule at its start: the path holds the light, no step taken. */
LightRule light_rule_start(const LightRuleSettings& settings);

/* One position read at tick `now` with what the pointer record said.
   Updates *rule: who holds the light, the path's step.  While the path
   holds it, the next step is taken once `now` reaches its due tick (the
   first at once), else the read repeats the current step. */
LightRead light_rule_read(LightRule* rule, std::int32_t now, const LightPointerRead& pointer);

/* Ticks from `now` until the path's next step (or, after a loop_once
   loop's last step, the read that ends it) is due: 0 when it is due,
   before the first step, and while the pointer holds the light. */
std::int32_t light_rule_ticks_to_next_step(const LightRule& rule, std::int32_t now);

/* Whether the path holds the light now. */
bool light_rule_path_holds_light(const LightRule& rule);
