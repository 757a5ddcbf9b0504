/* pc_input_test.cpp - the PC's input rules applied to posted events: the
   keyboard BIOS's 15 keys, a key wait woken by a key from another thread,
   the buttons and the press latch as the mouse driver's function 3 reads
   them, what the window's close, a lost display and the page's stop do to
   a run, and Esc, which ends the demo's run as the close does. */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "machine/int33.h"
#include "machine/keyboard.h"
#include "platform/host_events.h"
#include "platform/pc.h"
#include "process/quit.h"
#include "test_support.h"

namespace {

HostEvent key_event(int key, unsigned modifiers = 0) {
    HostEvent e{};
    e.kind = HostEvent::key_pressed;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

HostEvent button_event(HostEvent::Kind kind, PointerButton button) {
    HostEvent e{};
    e.kind = kind;
    e.button = button;
    return e;
}

/* Mouse function 3 through the interrupt, as the programs call it: the mask. */
unsigned driver_buttons() {
    PcRegisters regs{};
    regs.eax = int33_get_position_and_buttons;
    pc_real_mode_interrupt(int33_mouse_interrupt, &regs);
    return regs.ebx & 0xFFFF;
}

TEST(PcInput, TheKeyboardHoldsFifteenKeysOldestFirst) {
    reset_pc();
    const std::string typed = "abcdefghijklmnopqrst";   /* 20 presses */
    for (char c : typed) apply_host_event(key_event(c, host_modifier_shift));
    std::string taken;
    int character = 0;
    while (keyboard_take(&character)) taken += static_cast<char>(character);
    EXPECT_EQ(taken.size(), keyboard_buffer_keys);
    EXPECT_EQ(taken, "ABCDEFGHIJKLMNO") << "the first 15 keys, as characters, the rest lost";

    /* Room again once read; a terminal's byte is kept as it is. */
    HostEvent byte{};
    byte.kind = HostEvent::character_typed;
    byte.key = 200;
    apply_host_event(byte);
    ASSERT_TRUE(keyboard_take(&character));
    EXPECT_EQ(character, 200);
    EXPECT_FALSE(keyboard_take(&character));
}

TEST(PcInput, AKeyWaitSleepsUntilAKeyFromAnotherThread) {
    reset_pc();
    std::thread typist([] { apply_host_event(key_event('z')); });
    /* Bounded only as a guard: the key ends the wait. */
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int character = 0;
    while (!keyboard_take(&character) && std::chrono::steady_clock::now() < guard)
        keyboard_wait(std::chrono::seconds(60));
    typist.join();
    EXPECT_EQ(character, 'z');
}

TEST(PcInput, QuickPressesShowInTheNextReadOnly) {
    /* P: press, R: release, then the button (l, r, m); a digit: a read
       through the driver, expecting that mask. */
    const struct {
        const char* name;
        const char* steps;
    } cases[] = {
        {"click right between reads", "Pr Rr 2 0"},
        {"held stays", "Pl 1 1 Rl 0"},
        {"a held and a clicked", "Pl Pr Rr 3 1"},
        {"released held shows once more", "Pm 4 Rm 0"},
        {"two clicks are one", "Pr Rr Pr Rr 2 0"},
        {"nothing", "0"},
    };
    for (const auto& c : cases) {
        reset_pc();
        for (const char* at = c.steps; *at; ++at) {
            if (*at == ' ') continue;
            if (*at >= '0' && *at <= '7') {
                EXPECT_EQ(driver_buttons(), static_cast<unsigned>(*at - '0')) << c.name << ", at " << at - c.steps;
                continue;
            }
            HostEvent::Kind kind = *at == 'P' ? HostEvent::button_pressed : HostEvent::button_released;
            ++at;
            PointerButton button = *at == 'l' ? PointerButton::left : *at == 'r' ? PointerButton::right : PointerButton::middle;
            apply_host_event(button_event(kind, button));
        }
    }
}

TEST(PcInput, PointerMovesReachTheDriverClamped) {
    reset_pc();
    const struct {
        int x, y;
        std::uint32_t driver_x, driver_y;
    } cases[] = {{100, 50, 100, 50}, {639, 199, 639, 199}, {700, -3, 639, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        HostEvent move{};
        move.kind = HostEvent::pointer_moved;
        move.x = c.x;
        move.y = c.y;
        apply_host_event(move);
        PcRegisters regs{};
        regs.eax = int33_get_position_and_buttons;
        pc_real_mode_interrupt(int33_mouse_interrupt, &regs);
        EXPECT_EQ(regs.ecx & 0xFFFF, c.driver_x) << c.x << "," << c.y;
        EXPECT_EQ(regs.edx & 0xFFFF, c.driver_y) << c.x << "," << c.y;
    }
}

/* The window's close, a lost display and the page's stop each end the run
   by the quit request's rule: the mouse reads the right button alone, a
   key wait ends at once, even with a key waiting. */
TEST(PcInput, EndingEventsBecomeTheQuitRequest) {
    const struct {
        HostEvent::Kind kind;
        QuitReason reason;
        int key_wait;
    } cases[] = {
        {HostEvent::window_closed, QuitReason::window_closed, 0},
        {HostEvent::display_lost, QuitReason::display_lost, -1},
        {HostEvent::page_stop, QuitReason::signal, -1},
    };
    for (const auto& c : cases) {
        reset_pc();
        apply_host_event(key_event('q'));
        HostEvent ending{};
        ending.kind = c.kind;
        apply_host_event(ending);
        EXPECT_EQ(quit_reason(), c.reason) << quit_reason_text(c.reason);
        EXPECT_EQ(driver_buttons(), 2u) << quit_reason_text(c.reason);
        EXPECT_EQ(pc_dos_read_key_echo(), c.key_wait) << quit_reason_text(c.reason);
    }
}

/* Esc is the window's close for a program that says so (the demo), with
   or without modifiers; for the others (harnex's any key) and for every
   other key it is a key in the keyboard BIOS's buffer. */
TEST(PcInput, EscEndsTheRunAsTheCloseDoesOnlyWhereTheProgramSaysSo) {
    const struct {
        bool escape_ends_run;
        int key;
        unsigned modifiers;
        bool ends;
    } cases[] = {
        {true, 27, 0, true},
        {true, 27, host_modifier_shift | host_modifier_num_lock, true},
        {true, 'q', 0, false},
        {true, ' ', 0, false},
        {false, 27, 0, false},
        {false, 'q', 0, false},
    };
    for (const auto& c : cases) {
        reset_pc();
        host_events_escape_ends_run(c.escape_ends_run);
        apply_host_event(key_event(c.key, c.modifiers));
        std::string what = std::to_string(c.key) + (c.escape_ends_run ? " where Esc ends the run" : " as a key");
        EXPECT_EQ(quit_requested(), c.ends) << what;
        if (c.ends) {
            EXPECT_EQ(quit_reason(), QuitReason::window_closed) << what;
            EXPECT_EQ(driver_buttons(), 2u) << what;
            EXPECT_EQ(pc_dos_read_key_echo(), 0) << what;   /* a closed window's key */
        } else {
            int key = -1;
            EXPECT_TRUE(keyboard_take(&key)) << what;
            if (c.key < 128) {
                EXPECT_EQ(key, c.key) << what;
            }
        }
    }
    reset_pc();
    EXPECT_EQ((apply_host_event(key_event(27)), quit_requested()), false) << "the reset left the rule on";
}

}  // namespace
