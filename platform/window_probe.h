/* window_probe.h - the window's present path, driven directly, for the
   benchmarks.

   Opens SDL on its display-less "dummy" video driver with the software
   renderer, in the calling thread and without the window thread, so one
   present (display memory through the DAC into the streaming texture, the
   whole-factor enlargement, the 4:3 filter, the present) can be timed on
   any machine.  The "plain" variant converts with a per-pixel loop into a
   separate buffer and uploads it with SDL_UpdateTexture, as a
   straightforward port would. */
#pragma once

#include <cstdint>
#include <string>

bool window_probe_open(int width, int height, std::string* error);
void window_probe_present(const std::uint8_t* display, const std::uint32_t argb[256], bool plain);
void window_probe_close();
