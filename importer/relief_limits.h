/* relief_limits.h - the ranges the importer takes for the relief and its
   smoothing, written once: the command line checks against them, and the
   build writes them into the page's relief controls (web/CMakeLists.txt
   reads each `constexpr double NAME = VALUE;` line here). */
#pragma once

/* --relief A: height = 64 + A x luminance. */
constexpr double relief_least = 0;
constexpr double relief_most = 4;

/* --smooth S: the Gaussian's standard deviation in pixels (0: none). */
constexpr double smoothing_least = 0;
constexpr double smoothing_most = 50;
