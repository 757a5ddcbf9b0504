/* mouse_driver.cpp - the INT 33h services the programs use.

   Register behaviour follows a Microsoft-compatible driver in mode 0x13:
   horizontal 0..639, vertical 0..199, position clamped to the ranges that
   functions 7 and 8 set. */
#include "machine/mouse_driver.h"

#include <algorithm>
#include <utility>

#include "machine/int33.h"
#include "machine/mode13.h"
#include "machine/pointer.h"

namespace {

constexpr int driver_max_x = mode13_driver_width - 1, driver_max_y = mode13_driver_height - 1;
constexpr int driver_centre_x = mode13_driver_centre_x, driver_centre_y = mode13_driver_centre_y;

/* A quit request reads as this button mask: the right button alone. */
constexpr std::uint16_t quit_buttons = pointer_button_bit(PointerButton::right);

struct MouseDriverState {
    int x = driver_centre_x, y = driver_centre_y;
    int min_x = 0, max_x = driver_max_x;
    int min_y = 0, max_y = driver_max_y;
    int show_count = -1;           /* the pointer is hidden until shown */
    std::uint16_t buttons = 0;
};

MouseDriverState mouse;

void clamp_position() {
    mouse.x = std::clamp(mouse.x, mouse.min_x, mouse.max_x);
    mouse.y = std::clamp(mouse.y, mouse.min_y, mouse.max_y);
}

/* Advances the input source by one read. */
void sample_input(const MouseDriverHost& host) {
    MouseDriverStep step{};
    if (host.next_script_step(&step)) {
        if (step.has_position) {
            mouse.x = step.x;
            mouse.y = step.y;
        }
        mouse.buttons = step.buttons;
    } else {
        int x = 0, y = 0;
        bool moved = false;
        unsigned buttons = 0;
        pointer_read(&x, &y, &moved, &buttons);
        if (moved) {
            mouse.x = x;
            mouse.y = y;
        }
        mouse.buttons = static_cast<std::uint16_t>(buttons);
    }
    clamp_position();
}

std::uint16_t low_word(std::uint32_t r) { return static_cast<std::uint16_t>(r & 0xFFFF); }

void set_low_word(std::uint32_t* r, std::uint32_t value) { *r = (*r & 0xFFFF0000u) | (value & 0xFFFFu); }

}  // namespace

void mouse_driver_interrupt(PcRegisters* regs, const MouseDriverHost& host) {
    /* The display may be shown what the program drew since the last call. */
    host.service_point();
    switch (low_word(regs->eax)) {
    case int33_reset_and_status:   /* installed, button count, pointer centred and hidden */
        mouse.min_x = 0;
        mouse.max_x = driver_max_x;
        mouse.min_y = 0;
        mouse.max_y = driver_max_y;
        mouse.x = driver_centre_x;
        mouse.y = driver_centre_y;
        mouse.show_count = -1;
        set_low_word(&regs->eax, 0xFFFF);
        set_low_word(&regs->ebx, mouse_driver_buttons);
        break;
    case int33_show_cursor:
        if (mouse.show_count < 0) ++mouse.show_count;
        break;
    case int33_hide_cursor:
        --mouse.show_count;
        break;
    case int33_get_position_and_buttons:
        host.count_program_frame();
        sample_input(host);
        set_low_word(&regs->ebx, host.quit_requested() ? quit_buttons : mouse.buttons);
        set_low_word(&regs->ecx, static_cast<std::uint32_t>(mouse.x));
        set_low_word(&regs->edx, static_cast<std::uint32_t>(mouse.y));
        break;
    case int33_set_position:
        mouse.x = static_cast<std::int16_t>(low_word(regs->ecx));
        mouse.y = static_cast<std::int16_t>(low_word(regs->edx));
        clamp_position();
        if (!host.script_playing()) {
            /* The system pointer first: a move the backend reports before
               it hears of the warp then lands before the record's warp
               and is forgotten with it. */
            host.warp_system_pointer(mouse.x, mouse.y);
            pointer_warp(mouse.x, mouse.y);
        }
        break;
    case int33_set_horizontal_range:
    case int33_set_vertical_range: {
        /* Ranges are signed words; a driver swaps a minimum above the maximum. */
        int lo = static_cast<std::int16_t>(low_word(regs->ecx));
        int hi = static_cast<std::int16_t>(low_word(regs->edx));
        if (lo > hi) std::swap(lo, hi);
        if (low_word(regs->eax) == int33_set_horizontal_range) {
            mouse.min_x = lo;
            mouse.max_x = hi;
        } else {
            mouse.min_y = lo;
            mouse.max_y = hi;
        }
        clamp_position();
        break;
    }
    default:
        break;
    }
}

void mouse_driver_position(int* x, int* y) {
    *x = mouse.x;
    *y = mouse.y;
}

void mouse_driver_reset_for_tests() { mouse = MouseDriverState{}; }
