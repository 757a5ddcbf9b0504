/* mouse.h - thin wrappers over the INT 33h mouse driver.

   Horizontal values are converted between screen columns and driver units
   with mouse_x_divisor (2 after mouse_reset: 0..639 driver, 0..319 screen);
   vertical values pass unchanged. */
#pragma once

#include <cstdint>

extern std::int32_t mouse_x_divisor;

void mouse_call(int function, std::uint16_t* bx, std::uint16_t* cx, std::uint16_t* dx);
std::uint16_t mouse_reset(std::uint16_t* word);
void mouse_show();
void mouse_hide();
void mouse_read(std::uint16_t* x, std::uint16_t* y, std::uint16_t* buttons);
void mouse_set_position(int x, int y);
void mouse_set_window(int left, int top, int right, int bottom);
