/* window_sdl_present.h - putting a 320 x 200 frame on an SDL window.

   Display memory goes through the DAC colours into a 320 x 200 ARGB
   streaming texture, is enlarged by whole factors without filtering into a
   target texture, then filtered into the largest centred 4:3 rectangle:
   even, crisp pixels at any window size, black bars elsewhere.  Every call
   is made on the one thread that owns SDL (the window thread; the present
   benchmark's own thread). */
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/window_geometry.h"

struct SdlVideo {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;      /* 320 x 200, the DAC applied */
    SDL_Texture* upscaled = nullptr;   /* whole multiples of 320 x 200 */
    int upscaled_w = 0, upscaled_h = 0;
    bool render_targets = false;
    int max_texture_w = 0, max_texture_h = 0;
    std::vector<std::uint32_t> converted;   /* when the texture's pitch is not 1280 */
};

/* The scale a window opens at: the largest whole scale whose 320N x 240N
   window fits the desktop, or `requested` (above 0) when that is not more.
   *reduced tells that a requested scale was too large.  SDL started. */
int sdl_video_initial_scale(int requested, bool* reduced);

/* Creates the window (titled `title`, 320 x 240 times `scale`, resizable),
   its renderer (accelerated if there is one, never vsync) and the frame
   texture, and hides the system pointer over it.  False with SDL's reason
   in *error; what was made stays in *video for sdl_video_destroy. */
bool sdl_video_create(SdlVideo* video, const char* title, int scale, std::string* error);

/* Titles the window with UTF-8 `title`, whatever the C library's locale
   (on X11 SDL's own title call needs a UTF-8 one for anything beyond
   ASCII, so there a window is created with an ASCII title and given its
   real one with this). */
void sdl_video_set_title(SdlVideo* video, const char* title);

/* Destroys whatever *video holds and empties it. */
void sdl_video_destroy(SdlVideo* video);

/* Reads 64,000 display bytes and the ARGB colours; writes the frame texture. */
void sdl_video_upload(SdlVideo* video, const std::uint8_t* display, const std::uint32_t argb[256]);

/* Draws the frame texture into the window at 4:3 and presents it. */
void sdl_video_draw(SdlVideo* video);

/* The picture's rectangle in window coordinates (those of mouse events). */
WindowRect sdl_video_pointer_rect(SdlVideo* video);

/* Whether the window can be made desktop fullscreen here: on X only when a
   window manager runs (it does the resizing); elsewhere always. */
bool sdl_video_fullscreen_possible(SdlVideo* video);
