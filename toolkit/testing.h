/* testing.h - what only the tests and benchmarks call.

   The programs leave these choices at their defaults: the code path of the
   colour search and of the relief frame.  Each has a getter, as has the
   blend table's thread count (colour_match_internal.h), so that a test can
   put back what it found.  The emulated PC's power-on resets come with platform/testing.h,
   so this one header holds every hook a test may use. */
#pragma once

#include "platform/testing.h"
#include "toolkit/simd_path.h"

/* Chooses the path nearest_colour and make_blend_table use; false (and no
   change) when the processor lacks it.  By default the fastest available. */
bool colour_match_select_path(SimdPath path);
SimdPath colour_match_selected_path();

/* What colour_match_set_threads was given last (0 at start). */
int colour_match_thread_request();

/* The demo's (demo/relief_frame.cpp): chooses the path render_relief_rows
   uses, as colour_match_select_path does for the colour search. */
bool relief_select_path(SimdPath path);
SimdPath relief_selected_path();
