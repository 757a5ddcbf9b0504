/* window_module.h - what the window module hands the program.

   The SDL window lives in a module of its own (quorvel-window.so, beside
   the programs), loaded only when a program first switches to graphics in
   the window backend.  So a headless run never loads SDL and the dozens of
   libraries behind it, starts in a millisecond instead of ten, and runs on
   a machine without them.  The module exports one function, which returns
   this table; window_loader.cpp turns it back into the calls of window.h
   and window_probe.h.  The module uses the program's own emulated PC
   (display memory, DAC, quit requests), which the programs export. */
#pragma once

#include <cstdint>
#include <string>

struct WindowModule {
    int version;
    bool (*open)(const char* title, int scale, std::string* error);
    void (*close)();
    bool (*is_open)();
    void (*read_pointer)(int* driver_x, int* driver_y, bool* moved, unsigned* buttons);
    void (*warp_pointer)(int driver_x, int driver_y);
    int (*wait_key)();
    void (*notify_quit)();
    bool (*probe_open)(int width, int height, std::string* error);
    void (*probe_present)(const std::uint8_t* display, const std::uint32_t argb[256], bool plain);
    void (*probe_close)();
};

constexpr int window_module_version = 1;
constexpr const char* window_module_file = "quorvel-window.so";
constexpr const char* window_module_entry = "quorvel_window_module";

extern "C" const WindowModule* quorvel_window_module();
