/* mouse.cpp - the mouse driver wrappers. */
#include "mouse/mouse.h"

#include "machine/int33.h"
#include "machine/mode13.h"
#include "platform/pc.h"

// Each wrapper puts its values in words for BX, CX and DX, hands them to mouse_call, and takes any
// result from the same words after the interrupt. The one piece of shared state is this factor:
// mouse_reset sets it, mouse_read divides by it, and the position and window setters multiply by
// it. A reset therefore has to come before either setter, since a factor of 0 turns every column
// into 0.
std::int32_t mouse_x_divisor;

namespace {


/* What mouse_reset leaves in mouse_x_divisor: 2, as mode 0x13's driver
   units are twice as fine as its columns. */
constexpr std::int32_t driver_units_per_column = mode13_driver_width / mode13_width;

// Multiplies unsigned, so a negative or very large column wraps instead of overflowing a signed
// int. With the factor at 2, column 319 becomes 638 and column -1 becomes 0xFFFE.
std::uint16_t to_driver_x(int x) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(x) * static_cast<std::uint16_t>(mouse_x_divisor));
}

}  // namespace

void mouse_call(int function, std::uint16_t* bx, std::uint16_t* cx, std::uint16_t* dx) {
    PcRegisters regs{};
    regs.eax = static_cast<std::uint16_t>(function);
    regs.ebx = *bx;
    regs.ecx = *cx;
    regs.edx = *dx;
    pc_real_mode_interrupt(int33_mouse_interrupt, &regs);
    *bx = static_cast<std::uint16_t>(regs.ebx);
    *cx = static_cast<std::uint16_t>(regs.ecx);
    *dx = static_cast<std::uint16_t>(regs.edx);
}

std::uint16_t mouse_reset(std::uint16_t* word) {
    std::uint16_t bx = 0, dx = 0;
    mouse_call(int33_reset_and_status, &bx, word, &dx);
    mouse_x_divisor = driver_units_per_column;
    return bx;
}

void mouse_show() {
    std::uint16_t bx = 0, cx = 0, dx = 0;
    mouse_call(int33_show_cursor, &bx, &cx, &dx);
}

void mouse_hide() {
    std::uint16_t bx = 0, cx = 0, dx = 0;
    mouse_call(int33_hide_cursor, &bx, &cx, &dx);
}

void mouse_read(std::uint16_t* x, std::uint16_t* y, std::uint16_t* buttons) {
    std::uint16_t bx = 0, cx = 0, dx = 0;
    mouse_call(int33_get_position_and_buttons, &bx, &cx, &dx);
    *buttons = bx;
    *y = dx;
    /* Before any reset the factor is still 0; read positions as they come
       rather than divide by zero. */
    std::int32_t divisor = mouse_x_divisor != 0 ? mouse_x_divisor : 1;
    *x = static_cast<std::uint16_t>(static_cast<std::int32_t>(cx) / divisor);
}

void mouse_set_position(int x, int y) {
    std::uint16_t bx = 0;
    std::uint16_t cx = to_driver_x(x);
    std::uint16_t dx = static_cast<std::uint16_t>(y);
    mouse_call(int33_set_position, &bx, &cx, &dx);
}

void mouse_set_window(int left, int top, int right, int bottom) {
    std::uint16_t bx = 0;
    std::uint16_t cx = to_driver_x(left);
    std::uint16_t dx = to_driver_x(right);
    mouse_call(int33_set_horizontal_range, &bx, &cx, &dx);
    // Both words are loaded afresh, because mouse_call has overwritten them with what the driver
    // returned from the horizontal call.
    cx = static_cast<std::uint16_t>(top);
    dx = static_cast<std::uint16_t>(bottom);
    mouse_call(int33_set_vertical_range, &bx, &cx, &dx);
}
