/* timer.cpp - two clock marks and the build banner. */
#include <cstdio>

#include "platform/pc.h"
#include "toolkit/toolkit.h"

void timer_start() {
    toolkit_state.timer_start_clock = pc_clock();
    toolkit_state.timer_count = 0;
}

void timer_stop() { toolkit_state.timer_stop_clock = pc_clock(); }

void print_build_banner() {
    /* Names the compiler that really built this program, with its version. */
#if defined(__clang__)
    const char* compiler = "Clang";
    int major = __clang_major__, minor = __clang_minor__;
#elif defined(__GNUC__)
    const char* compiler = "GNU C++";
    int major = __GNUC__, minor = __GNUC_MINOR__;
#else
    const char* compiler = "C++";
    int major = 0, minor = 0;
#endif
    std::printf("\nCompiled with the %d-bit %s compiler, version %d.%d.", static_cast<int>(sizeof(void*) * 8),
                compiler, major, minor);
    std::printf("\nLast compiled %s %s.\n", __DATE__, __TIME__);
}
