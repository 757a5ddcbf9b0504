/* display_chooser.h - which backend shows the display, by its
   QUORVEL_VIDEO name.  The one place backends are named: a new one is its
   own file plus its line in display_chooser.cpp's table. */
#pragma once

#include <string>

#include "display/display_module.h"

/* The names of the backends this build has, the default first, ending with
   a null: what QUORVEL_VIDEO may say. */
const char* const* display_backend_names();

/* The backend called `name` (empty: the default): for "window" this
   build's window (acquire_display_backend), for "headless" the null
   backend.  Null with a message in *error when that one cannot be had or
   the name is not known. */
const DisplayBackend* choose_display_backend(const std::string& name, std::string* error);
