/* testing.h - what only the tests and benchmarks call.

   The programs leave these choices at their defaults: the code path of the
   colour search and of the relief frame, and the number of threads a blend
   table is built with.  Each has a getter, so that a test can put back what
   it found.  The emulated PC's power-on resets come with platform/testing.h,
   so this one header holds every hook a test may use. */
#pragma once

#include "platform/testing.h"
#include "toolkit/simd_path.h"

/* Chooses the path nearest_colour and make_blend_table use; false (and no
   change) when the processor lacks it.  By default the fastest available. */
bool colour_match_select_path(SimdPath path);
SimdPath colour_match_selected_path();

/* The threads make_blend_table uses: `threads`, or one per core for 0 (the
   default).  colour_match_thread_request returns what was set last,
   colour_match_threads the count that will be used. */
void colour_match_set_threads(int threads);
int colour_match_thread_request();
int colour_match_threads();

/* The demo's (demo/relief_frame.cpp): chooses the path render_relief_rows
   uses, as colour_match_select_path does for the colour search. */
bool relief_select_path(SimdPath path);
SimdPath relief_selected_path();
