/* global_state_guard_test.cpp - the guard every test runs in puts each
   global record back, whatever the test left in it. */
#include <gtest/gtest.h>

#include <cstring>

#include "demo/demo.h"
#include "mouse/mouse.h"
#include "platform/pc.h"
#include "machine/keyboard.h"
#include "machine/mode13.h"
#include "machine/pointer.h"
#include "machine/vga.h"
#include "test_support.h"
#include "toolkit/colour_match_internal.h"
#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace {

// Drives a second guard by hand inside the test, so that what it restores can be checked before
// the test itself ends. Toolkit, demo, mouse and path settings must return to their earlier
// values, while the machine goes to fixed power-on values.
TEST(GlobalStateGuard, PutsEveryRecordBackAndThePcToPowerOn) {
    reset_pc();
    const ::testing::TestInfo& info = *::testing::UnitTest::GetInstance()->current_test_info();
    // Copies by value, taken before any change, so later writes to the globals cannot alter what
    // they are compared with.
    const ToolkitState toolkit_before = toolkit_state;
    const DemoState demo_before = demo_state;
    const std::int32_t divisor_before = mouse_x_divisor;
    const SimdPath colour_before = colour_match_selected_path();
    const SimdPath relief_before = relief_selected_path();
    const int threads_before = colour_match_thread_request();

    GlobalStateGuard guard;
    // Must come before the first change, since the state at this moment is what OnTestEnd has to
    // bring back.
    guard.OnTestStart(info);
    std::uint8_t scratch[4];
    // Points a global at a local array; unless the guard puts the old pointer back, it would
    // dangle once the test returns.
    toolkit_state.draw_surface = scratch;
    toolkit_state.palette[9][1] = 33;
    toolkit_state.cursor_row = 12;
    demo_state.light_map = scratch;
    demo_state.mouse_buttons = 2;
    mouse_x_divisor = 7;
    /* Portable is on every processor, and the other choice where the
       default is portable, so the paths always change. */
    SimdPath other = colour_before == SimdPath::portable ? fastest_simd_path() : SimdPath::portable;
    ASSERT_TRUE(colour_match_select_path(other));
    ASSERT_TRUE(relief_select_path(relief_before == SimdPath::portable ? fastest_simd_path() : SimdPath::portable));
    // Adding to the earlier request makes sure the value differs, whatever it was.
    colour_match_set_threads(threads_before + 3);
    set_video_mode(0x13);
    screen[123] = 45;
    keyboard_store('k');
    pointer_move(5, 6);
    pointer_press(PointerButton::right);
    guard.OnTestEnd(info);

    EXPECT_EQ(std::memcmp(toolkit_state.palette, toolkit_before.palette, sizeof(Palette)), 0);
    EXPECT_EQ(toolkit_state.draw_surface, toolkit_before.draw_surface);
    EXPECT_EQ(toolkit_state.cursor_row, toolkit_before.cursor_row);
    EXPECT_EQ(demo_state.light_map, demo_before.light_map);
    EXPECT_EQ(demo_state.mouse_buttons, demo_before.mouse_buttons);
    EXPECT_EQ(mouse_x_divisor, divisor_before);
    EXPECT_EQ(colour_match_selected_path(), colour_before);
    EXPECT_EQ(relief_selected_path(), relief_before);
    EXPECT_EQ(colour_match_thread_request(), threads_before);
    // Mode 0x03 is the 80-column text mode, expected here as a fixed value and not as a saved one.
    EXPECT_EQ(vga_mode(), 0x03);
    EXPECT_EQ(screen[123], 0);
    int key = 0;
    EXPECT_FALSE(keyboard_take(&key)) << "a key was left waiting: " << key;
    int x = 0, y = 0;
    // Starts moved and buttons at values the checks reject, so a pointer_read that left them
    // untouched would fail.
    bool moved = true;
    unsigned buttons = 99;
    pointer_read(&x, &y, &moved, &buttons);
    EXPECT_FALSE(moved);
    EXPECT_EQ(buttons, 0u);
    // The pointer was moved to (5, 6), so finding it at the driver's centre shows that its
    // position was reset along with its buttons.
    EXPECT_EQ(x, mode13_driver_centre_x);
    EXPECT_EQ(y, mode13_driver_centre_y);
}

}  // namespace
