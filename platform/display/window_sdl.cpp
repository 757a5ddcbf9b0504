/* window_sdl.cpp - the SDL2 window thread and the module's table.

   One window thread makes every SDL call: it starts SDL, opens the window,
   pumps its events and presents.  It never touches the program's memory:
   the picture comes as frames the program published (display_module.h),
   taken whenever a newer one is there and looked for at least every few
   milliseconds.  There is no vsync and no cap, so the window keeps up with
   a fast demo.  Presenting is window_sdl_present.cpp; keys, pointer and
   buttons are posted to the program as events (window_sdl_input.cpp).
   The title is the program's (ProgramServices::take_title), looked at
   every loop step; the icon is drawn here (app_icon.h).  Built as the
   module quorvel-window.so, whose one exported symbol hands the program
   its DisplayBackend. */
#include <SDL.h>
#include <X11/Xlib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/app_icon.h"
#include "display/display_module.h"
#include "machine/vga_colours.h"
#include "display/window_geometry.h"
#include "display/window_sdl_input.h"
#include "display/window_sdl_present.h"

namespace {

using Clock = std::chrono::steady_clock;

/* How the window thread and open/close meet: the open result and the stop. */
struct WindowControl {
    std::mutex lock;
    std::condition_variable opened;
    bool open_done = false;
    bool open_ok = false;
    std::string open_error;
    bool stop = false;
};

WindowControl control;
std::thread window_thread;
std::atomic<bool> window_opened{false};
std::atomic<int> display_hertz{0};

/* Set once the X server went away under the window thread, which then
   stays parked inside Xlib for good (see on_display_lost). */
std::atomic<bool> display_lost{false};
std::atomic<const ProgramServices*> lost_notify{nullptr};

/* What the window thread keeps between loop steps. */
struct WindowLoop {
    SdlVideo video;
    const ProgramServices* program = nullptr;
    std::string program_name;
    DisplayTitle title;
    int frames_per_second = -1;   /* -1: none counted yet */
    std::unique_ptr<DisplayFrame> frame = std::make_unique<DisplayFrame>();
    std::uint32_t argb[256] = {};
    bool redraw = true;
    long frames_shown = 0;
    std::uint64_t program_frames_before = 0;
    Clock::time_point title_since, last_change;
};

void report_open(bool ok, const std::string& error) {
    std::lock_guard<std::mutex> hold(control.lock);
    control.open_done = true;
    control.open_ok = ok;
    control.open_error = error;
    control.opened.notify_all();
}

bool stop_asked() {
    std::lock_guard<std::mutex> hold(control.lock);
    return control.stop;
}

/* With no display SDL falls back to drivers that draw where nobody sees;
   those count only when asked for by name (SDL_VIDEODRIVER). */
bool video_driver_shows_nothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!driver || (asked && *asked)) return false;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

/* Xlib calls this when the connection to the X server breaks (the server
   ended, the window was killed) and exits the process if it returns, from
   the window thread, under the program's feet.  Instead: tell the program,
   whose next host call ends the run as a quit, and park this thread for
   good, since nothing it was doing can go on.  Closing the window then
   leaves the thread parked. */
int on_display_lost(Display*) {
    display_lost = true;
    if (const ProgramServices* program = lost_notify.load()) {
        HostEvent lost{};
        lost.kind = HostEvent::display_lost;
        program->post_event(lost);
    }
    /* Lost while the window was still opening: the program waiting for
       it hears that it failed, instead of waiting for ever. */
    {
        std::lock_guard<std::mutex> hold(control.lock);
        if (!control.open_done) {
            control.open_done = true;
            control.open_ok = false;
            control.open_error = "the display was lost";
            control.opened.notify_all();
        }
    }
    for (;;) ::pause();   /* every signal is blocked in this thread */
}

void watch_for_display_loss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(on_display_lost);
}

int current_refresh_rate() {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 0;
}

/* The icon drawn for the window's size; a window without one still works. */
void set_icon(SDL_Window* window) {
    constexpr int size = app_icon_window_size;
    std::vector<std::uint8_t> rgba(4 * size * size);
    if (!draw_app_icon(size, rgba.data())) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), size, size, 32, 4 * size, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool start_video(WindowLoop* loop, int requested_scale, std::string* error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   /* the host owns the quit signals */
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("SDL_Init failed: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    if (video_driver_shows_nothing()) {
        SDL_Quit();
        *error = "no display found (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        return false;
    }
    bool reduced = false;
    int scale = sdl_video_initial_scale(requested_scale, &reduced);
    if (reduced)
        std::fprintf(stderr, "%s: QUORVEL_SCALE=%d does not fit the desktop; using scale %d\n",
                     loop->program_name.c_str(), requested_scale, scale);
    watch_for_display_loss();
    loop->program->take_title(&loop->title, 0);
    /* Created with the program's name, plain ASCII, then titled. */
    if (!sdl_video_create(&loop->video, loop->program_name.c_str(), scale, error)) {
        sdl_video_destroy(&loop->video);
        SDL_Quit();
        return false;
    }
    sdl_video_set_title(&loop->video, window_title(loop->title.text, loop->title.with_frame_rate, -1).c_str());
    set_icon(loop->video.window);
    display_hertz = current_refresh_rate();
    return true;
}

void pump_events(WindowLoop* loop) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) loop->redraw |= sdl_input_event(&loop->video, e, loop->program);
}

/* Shows the newest published frame, if there is one not shown yet;
   otherwise draws the old one again where the window needs it. */
bool show_newest_frame(WindowLoop* loop, Clock::time_point now) {
    std::uint64_t seen = loop->frame->serial;
    if (loop->program->take_frame(loop->frame.get(), seen)) {
        vga_dac_to_argb(loop->frame->dac, loop->argb);
        sdl_video_upload(&loop->video, loop->frame->pixels, loop->argb);
        sdl_video_draw(&loop->video);
        ++loop->frames_shown;
        loop->last_change = now;
        loop->redraw = false;
        return true;
    }
    if (loop->redraw && loop->frame->serial != 0) {
        sdl_video_draw(&loop->video);
        loop->redraw = false;
    }
    return false;
}

/* The program's title as soon as it changes, and once a second the frame
   rate, shown only when the program's title asks for it.  A program that
   polls the mouse once a frame (the demo) is timed by its own frames,
   which an unmoving light makes all alike and so never published;
   otherwise by the frames shown. */
void update_title(WindowLoop* loop, Clock::time_point now) {
    bool changed = loop->program->take_title(&loop->title, loop->title.serial);
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - loop->title_since).count();
    if (since >= 1000) {
        std::uint64_t program_frames = loop->program->program_frames();
        long counted = program_frames != loop->program_frames_before
                           ? static_cast<long>(program_frames - loop->program_frames_before)
                           : loop->frames_shown;
        loop->program_frames_before = program_frames;
        loop->frames_per_second = static_cast<int>((counted * 1000 + since / 2) / since);
        loop->frames_shown = 0;
        loop->title_since = now;
        changed |= loop->title.with_frame_rate;
    }
    if (changed)
        sdl_video_set_title(&loop->video,
                            window_title(loop->title.text, loop->title.with_frame_rate, loop->frames_per_second).c_str());
}

/* Nothing new: look again soon, more often while the picture has lately
   been changing.  A plain sleep, not an event wait: SDL's wait wakes itself
   through a second X connection, which can address the window after it is
   gone and die of an X error at close. */
void pace(const WindowLoop& loop, Clock::time_point now) {
    bool busy = now - loop.last_change < std::chrono::milliseconds(200);
    SDL_Delay(busy ? 1 : 8);
}

void run_window(const ProgramServices* program, std::string program_name, int requested_scale) {
    WindowLoop loop;
    loop.program = program;
    loop.program_name = std::move(program_name);
    std::string error;
    if (!start_video(&loop, requested_scale, &error)) {
        report_open(false, error);
        return;
    }
    report_open(true, "");
    loop.program_frames_before = program->program_frames();
    loop.title_since = loop.last_change = Clock::now();

    for (;;) {
        pump_events(&loop);
        if (stop_asked()) break;
        sdl_input_perform_warp(&loop.video);
        Clock::time_point now = Clock::now();
        bool shown = show_newest_frame(&loop, now);
        update_title(&loop, now);
        if (!shown) pace(loop, now);
    }
    sdl_video_destroy(&loop.video);
    SDL_Quit();
}

/* Neither variable set: no display to find, and SDL's probes would only
   print their own complaints before saying so. */
bool display_named(std::string* error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((asked && *asked) || (x11 && *x11) || (wayland && *wayland)) return true;
    if (error) *error = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

bool sdl_window_open(const ProgramServices* program, const char* name, int scale, std::string* error) {
    if (window_opened) return true;
    if (display_lost) {
        if (error) *error = "the display was lost";
        return false;
    }
    if (!display_named(error)) return false;
    lost_notify = program;
    {
        std::lock_guard<std::mutex> hold(control.lock);
        control.open_done = control.open_ok = control.stop = false;
        control.open_error.clear();
    }
    sdl_input_reset();
    /* Signals go to the program's thread, whose waits they are meant to end. */
    sigset_t block, previous;
    sigfillset(&block);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    try {
        window_thread = std::thread(run_window, program, std::string(name ? name : ""), scale);
    } catch (const std::system_error& e) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (error) *error = std::string("cannot start the window's thread: ") + e.what();
        return false;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    bool ok;
    {
        std::unique_lock<std::mutex> hold(control.lock);
        control.opened.wait(hold, [] { return control.open_done; });
        ok = control.open_ok;
        if (!ok && error) *error = control.open_error;
    }
    if (!ok) {
        if (display_lost)
            window_thread.detach();   /* parked in Xlib for good */
        else
            window_thread.join();
        return false;
    }
    window_opened = true;
    return true;
}

void sdl_window_close() {
    if (!window_thread.joinable()) return;
    if (display_lost) {
        window_thread.detach();   /* parked in Xlib for good */
        window_opened = false;
        return;
    }
    {
        std::lock_guard<std::mutex> hold(control.lock);
        control.stop = true;
    }
    window_thread.join();
    window_opened = false;
}

bool sdl_window_is_open() { return window_opened; }

void sdl_window_warp_pointer(int driver_x, int driver_y) {
    if (window_opened) sdl_input_request_warp(driver_x, driver_y);
}

int sdl_window_refresh_rate() { return display_hertz; }

}  // namespace

extern "C" __attribute__((visibility("default"))) const DisplayBackend* quorvel_window_module() {
    static const DisplayBackend table = {
        display_module_version,
        true,
        sdl_window_open,
        sdl_window_close,
        sdl_window_is_open,
        sdl_window_warp_pointer,
        nullptr,   /* its own thread posts input as it comes */
        nullptr,   /* and shows the frames */
        sdl_window_refresh_rate,
    };
    return &table;
}
