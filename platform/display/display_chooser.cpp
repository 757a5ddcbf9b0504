/* display_chooser.cpp - QUORVEL_VIDEO to a backend. */
#include "display/display_chooser.h"

#include "display/display_null.h"

const DisplayBackend* choose_display_backend(HostVideo video, std::string* error) {
    switch (video) {
    case HostVideo::headless: return null_display_backend();
    case HostVideo::window: return acquire_display_backend(error);
    }
    if (error) *error = "no display backend for this QUORVEL_VIDEO";
    return nullptr;
}
