/* snapshot.h - the display as a PCX picture (QUORVEL_SNAPSHOT).

   320 x 200 display memory with the DAC's 256 colours, in the format of
   pcx_encode.h (included here, as the snapshot's callers use it too). */
#pragma once

#include <string>

#include "pcx/pcx_encode.h"

/* Writes the current display memory and DAC to `path`, durably. */
bool write_display_snapshot(const std::string& path, std::string* error);
