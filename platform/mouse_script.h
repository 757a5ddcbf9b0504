/* mouse_script.h - the QUORVEL_MOUSE file: one mouse state per read.

   Each line is "X Y BUTTONS" (driver units: X 0..639, Y 0..199, BUTTONS the
   mask 0..7, bit 0 left, bit 1 right, bit 2 middle) or a lone "BUTTONS"
   (position unchanged).  Blank lines and lines starting with '#' are
   skipped.  Fields are decimal and separated by spaces or tabs. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/mouse_driver.h"

/* A line of the script is one step of the driver's reads. */
using MouseScriptStep = MouseDriverStep;

/* Parses a whole script.  On a malformed line returns false with its
   1-based number in *error_line and the reason in *error. */
bool parse_mouse_script(const char* data, std::size_t size, std::vector<MouseScriptStep>* steps,
                        int* error_line, std::string* error);

/* Reads and parses the file.  On failure *message is the complete text to
   print ("FILE: line N: reason" or "FILE: system reason"). */
bool load_mouse_script(const std::string& path, std::vector<MouseScriptStep>* steps,
                       std::string* message);
