/* pointer.h - the pointer as the mouse driver reads it: where it last
   moved to over the picture, in driver units (0..639 x 0..199), and the
   buttons.

   A button pressed and released between two reads still shows in the next
   read, once (the press latch), so a quick click is never missed.  Every
   function is safe from any thread: a backend's thread reports while the
   program's thread reads. */
#pragma once

enum class PointerButton { left, right, middle };

/* The driver's bit for a button: bit 0 left, bit 1 right, bit 2 middle. */
constexpr unsigned pointer_button_bit(PointerButton button) {
    return button == PointerButton::left ? 1u : button == PointerButton::right ? 2u : 4u;
}

/* The pointer moved to (driver_x, driver_y), clamped to the driver's units. */
void pointer_move(int driver_x, int driver_y);

void pointer_press(PointerButton button);
void pointer_release(PointerButton button);

/* Writes where the pointer is and whether it moved since the last read or
   warp (*moved), and the button mask: held now, plus any pressed since the
   last read.  Forgets the move and the presses. */
void pointer_read(int* driver_x, int* driver_y, bool* moved, unsigned* buttons);

/* Mouse function 4 put the pointer at (driver_x, driver_y): the record
   holds it there and forgets any move not yet read. */
void pointer_warp(int driver_x, int driver_y);

/* At the centre, not moved, no buttons held or latched. */
void pointer_reset();
