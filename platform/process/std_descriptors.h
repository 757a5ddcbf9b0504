/* std_descriptors.h - standard input, output and error always open.

   A program started with one of them closed (`prog >&-`) would otherwise
   hand that number to the next file it opens, and whatever it later prints
   to the closed stream (an echoed key, an error message) would land in
   that file.  Careful Unix tools open the missing ones on /dev/null first
   thing; the programs do the same at start. */
#pragma once

/* Opens /dev/null as each of descriptors 0, 1 and 2 that is not open
   (0 for reading, 1 and 2 for writing); open ones are left alone.  False
   when one could not be opened, which leaves no way to report it. */
bool open_standard_descriptors();
