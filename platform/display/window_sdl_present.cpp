/* window_sdl_present.cpp - window, renderer, textures and the 4:3 scaling. */
#include "display/window_sdl_present.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "machine/mode13.h"
#include "machine/vga_colours.h"
#include "display/window_geometry.h"

int sdl_video_initial_scale(int requested, bool* reduced) {
    *reduced = false;
    int fits = 0;   /* unknown */
    SDL_Rect usable;
    SDL_DisplayMode mode;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        fits = window_default_scale(usable.w, usable.h);
    else if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        fits = window_default_scale(mode.w, mode.h);
    if (requested <= 0) return fits > 0 ? fits : 1;
    /* A window far off the desktop costs gigabytes of textures and shows
       nothing more. */
    if (fits > 0 && requested > fits) {
        *reduced = true;
        return fits;
    }
    return requested;
}

void sdl_video_destroy(SdlVideo* v) {
    if (v->upscaled) SDL_DestroyTexture(v->upscaled);
    if (v->frame) SDL_DestroyTexture(v->frame);
    if (v->renderer) SDL_DestroyRenderer(v->renderer);
    if (v->window) SDL_DestroyWindow(v->window);
    *v = SdlVideo{};
}

bool sdl_video_create(SdlVideo* v, const char* title, int scale, std::string* error) {
    v->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_picture_width * scale,
                                 window_aspect_height * scale, SDL_WINDOW_RESIZABLE);
    if (!v->window) {
        *error = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(v->window, window_picture_width, window_aspect_height);
    /* Accelerated if there is one, else the software renderer; never vsync. */
    v->renderer = SDL_CreateRenderer(v->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!v->renderer) v->renderer = SDL_CreateRenderer(v->window, -1, SDL_RENDERER_SOFTWARE);
    if (!v->renderer) {
        *error = std::string("SDL_CreateRenderer failed: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(v->renderer, &info) == 0) {
        v->render_targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        v->max_texture_w = info.max_texture_width;
        v->max_texture_h = info.max_texture_height;
    }
    v->frame = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 window_picture_width, window_picture_height);
    if (!v->frame) {
        *error = std::string("SDL_CreateTexture failed: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(v->frame, SDL_ScaleModeNearest);
    /* The light is the only sign of the mouse over the picture. */
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

namespace {

/* The whole-factor enlargement for the current picture rectangle; false
   when the renderer cannot draw into textures. */
bool ensure_upscaled(SdlVideo* v, const WindowRect& rect) {
    if (!v->render_targets) return false;
    int fx = 1, fy = 1;
    window_upscale_factors(rect, v->max_texture_w, v->max_texture_h, &fx, &fy);
    int w = window_picture_width * fx, h = window_picture_height * fy;
    if (v->upscaled && v->upscaled_w == w && v->upscaled_h == h) return true;
    if (v->upscaled) SDL_DestroyTexture(v->upscaled);
    v->upscaled = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!v->upscaled) {
        v->render_targets = false;
        return false;
    }
    SDL_SetTextureScaleMode(v->upscaled, SDL_ScaleModeLinear);
    v->upscaled_w = w;
    v->upscaled_h = h;
    return true;
}

}  // namespace

void sdl_video_upload(SdlVideo* v, const std::uint8_t* display, const std::uint32_t argb[256]) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v->frame, nullptr, &pixels, &pitch) != 0) return;
    if (pitch == window_picture_width * 4) {
        vga_convert_frame(display, argb, static_cast<std::uint32_t*>(pixels));
    } else {
        v->converted.resize(mode13_pixels);
        vga_convert_frame(display, argb, v->converted.data());
        for (int y = 0; y < window_picture_height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch, &v->converted[y * window_picture_width],
                        window_picture_width * 4);
    }
    SDL_UnlockTexture(v->frame);
}

void sdl_video_draw(SdlVideo* v) {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(v->renderer, &out_w, &out_h);
    WindowRect r = window_picture_rect(out_w, out_h);
    SDL_Rect dest{r.x, r.y, r.w, r.h};
    if (ensure_upscaled(v, r) && SDL_SetRenderTarget(v->renderer, v->upscaled) == 0) {
        SDL_RenderCopy(v->renderer, v->frame, nullptr, nullptr);
        SDL_SetRenderTarget(v->renderer, nullptr);
        SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
        SDL_RenderClear(v->renderer);
        SDL_RenderCopy(v->renderer, v->upscaled, nullptr, &dest);
    } else {
        SDL_SetRenderTarget(v->renderer, nullptr);
        SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
        SDL_RenderClear(v->renderer);
        SDL_RenderCopy(v->renderer, v->frame, nullptr, &dest);
    }
    SDL_RenderPresent(v->renderer);
}

WindowRect sdl_video_pointer_rect(SdlVideo* v) {
    int w = 0, h = 0;
    SDL_GetWindowSize(v->window, &w, &h);
    return window_picture_rect(w, h);
}

bool sdl_video_fullscreen_possible(SdlVideo* v) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(v->window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    /* On X the window manager makes a window fullscreen; without one SDL
       believes the window grew while it kept its size, and draws a corner
       of the picture.  A window manager names itself on the root window. */
    Display* display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &items, &after, &data);
    bool present = status == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return present;
}

void sdl_video_set_title(SdlVideo* v, const char* title) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(v->window, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_SetWindowTitle(v->window, title);
        return;
    }
    /* SDL's X11 title goes through the C library's locale, "C" in our
       programs: a character outside ASCII then leaves WM_NAME garbled,
       _NET_WM_NAME unset and SDL's converted copy never freed.  Both
       properties are written here from the UTF-8 itself instead. */
    Display* display = info.info.x11.display;
    Window window = info.info.x11.window;
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title);
    int length = static_cast<int>(std::strlen(title));
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, bytes,
                    length);
    XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
    XFlush(display);
}
