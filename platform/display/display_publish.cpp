/* display_publish.cpp - one locked frame between the program and its display. */
#include "display/display_publish.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "machine/display_memory.h"
#include "machine/vga.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex frame_lock;
DisplayFrame frame;   /* guarded by frame_lock */

/* The program thread's own record of what it last published, so deciding
   whether to publish takes no lock. */
struct PublisherState {
    // While false, both early returns in display_publish are skipped, so the first picture goes
    // out even if display memory is all zero.
    bool published = false;
    std::uint8_t pixels[mode13_pixels];
    std::uint32_t dac_generation = 0;
    Clock::time_point when{};
    Clock::duration interval = std::chrono::microseconds(16667);
    std::uint64_t serial = 0;
};
PublisherState publisher;

std::atomic<std::uint64_t> program_frames{0};

}  // namespace

void display_publish(bool force) {
    Clock::time_point now = Clock::now();
    // Tested first, so a call inside the interval costs only the clock read. Forcing skips this
    // test but not the comparison below.
    if (!force && publisher.published && now - publisher.when < publisher.interval) return;
    std::uint32_t generation = vga_dac_generation();
    // The cheap generation test spares the memcmp when the DAC changed. An unchanged picture
    // leaves `when` alone, so the next change need not wait out a new interval.
    if (publisher.published && generation == publisher.dac_generation &&
        std::memcmp(publisher.pixels, pc_display_memory, mode13_pixels) == 0)
        return;
    std::memcpy(publisher.pixels, pc_display_memory, mode13_pixels);
    VgaDacSnapshot dac;
    vga_dac_snapshot(&dac);
    publisher.published = true;
    publisher.dac_generation = dac.generation;
    publisher.when = now;
    // Locked only for the final copies, so a reader never waits for the comparison.
    std::lock_guard<std::mutex> hold(frame_lock);
    std::memcpy(frame.pixels, publisher.pixels, mode13_pixels);
    std::memcpy(frame.dac, dac.entries, sizeof frame.dac);
    // Incremented first: the first frame is 1, since 0 means none.
    frame.serial = ++publisher.serial;
}

bool display_take_frame(DisplayFrame* out, std::uint64_t seen) {
    std::lock_guard<std::mutex> hold(frame_lock);
    // Only the newest frame is kept: a reader that saw 3 when the serial is 5 gets 5 and never
    // sees 4.
    if (frame.serial == 0 || frame.serial == seen) return false;
    std::memcpy(out, &frame, sizeof frame);
    return true;
}

void display_set_refresh_rate(int hertz) {
    if (hertz <= 0) hertz = 60;
    // At 240 Hz this is about 4.17 ms; the line above rules out division by zero.
    publisher.interval = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hertz;
}

// Relaxed order suffices because the count guards no other data.
void display_count_program_frame() { program_frames.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t display_program_frames() { return program_frames.load(std::memory_order_relaxed); }

void display_publish_reset_for_tests() {
    std::uint64_t serial = publisher.serial;
    publisher = PublisherState{};
    publisher.serial = serial;   /* a backend's `seen` must never match a new frame */
}
