/* display_chooser.h - which backend shows the display for a QUORVEL_VIDEO
   value.  The one place a backend is named: a new one is its own file,
   whose table is returned here. */
#pragma once

#include <string>

#include "display/display_module.h"
#include "process/settings.h"

/* The backend for `video`: the null backend for headless, this build's
   window (acquire_display_backend) for window.  Null with a message in
   *error when that one cannot be had. */
const DisplayBackend* choose_display_backend(HostVideo video, std::string* error);
