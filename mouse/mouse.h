/* mouse.h - thin wrappers over the INT 33h mouse driver.

   Horizontal values are converted between screen columns and driver units
   with mouse_x_divisor (2 after mouse_reset: 0..639 driver, 0..319 screen);
   vertical values pass unchanged.  Every wrapper is one or two driver
   calls through pc_real_mode_interrupt and keeps no state of its own. */
#pragma once

#include <cstdint>

/* Driver units per screen column: 0 at program start, 2 from the first
   mouse_reset on. */
extern std::int32_t mouse_x_divisor;

/* INT 33h with AX = `function` and BX, CX, DX from *bx, *cx, *dx; writes
   the low words the driver returns in BX, CX and DX back through the same
   pointers.  What the driver returns in AX is dropped. */
void mouse_call(int function, std::uint16_t* bx, std::uint16_t* cx, std::uint16_t* dx);

/* Function 0, reset.  `word` is sent as CX and receives what the driver
   returns in CX; a reset leaves CX alone, so the word comes back as it was
   (the demo passes its button word, zero at start).  Returns BX, the
   driver's button count; the installed flag in AX is not looked at.  Sets
   mouse_x_divisor to 2 afterwards, on every call. */
std::uint16_t mouse_reset(std::uint16_t* word);

/* Function 1, show the pointer, and function 2, hide it. */
void mouse_show();
void mouse_hide();

/* Function 3: *buttons = BX (bit 0 left, bit 1 right, bit 2 middle),
   *y = DX, *x = CX / mouse_x_divisor, truncated.  Before any reset the
   divisor is 0 and CX is taken as it comes, not divided. */
void mouse_read(std::uint16_t* x, std::uint16_t* y, std::uint16_t* buttons);

/* Function 4 with CX = x * mouse_x_divisor and DX = y, both cut to 16 bits
   (the product wraps).  The driver clamps the position to its ranges. */
void mouse_set_position(int x, int y);

/* Function 7 with the columns left and right times mouse_x_divisor (cut to
   16 bits), then function 8 with the rows top and bottom as they are. */
void mouse_set_window(int left, int top, int right, int bottom);
