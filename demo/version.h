/* version.h - the version quorvel, harnex and quorvel-import report with
   --version ("NAME VERSION" on standard output), written only here, and
   the two first arguments that make quorvel and harnex print a text and
   end without touching the PC. */
#pragma once

#include <cstring>

constexpr const char* quorvel_version = "1.0";

/* Whether `first_argument` (argv[1], or null when there is none) is
   exactly "--help" or "--version". */
inline bool asks_for_help_or_version(const char* first_argument) {
    return first_argument &&
           (std::strcmp(first_argument, "--help") == 0 || std::strcmp(first_argument, "--version") == 0);
}
