/* int33.h - the INT 33h mouse driver's function numbers.

   A number in AX chooses the service.  The programs' wrappers (mouse/) call
   these and the emulated driver (mouse_driver.h) serves them, so both
   name them from here. */
#pragma once

#include <cstdint>

constexpr std::uint8_t int33_mouse_interrupt = 0x33;

enum Int33Function : std::uint16_t {
    int33_reset_and_status = 0,
    int33_show_cursor = 1,
    int33_hide_cursor = 2,
    int33_get_position_and_buttons = 3,
    int33_set_position = 4,
    int33_set_horizontal_range = 7,
    int33_set_vertical_range = 8,
};
