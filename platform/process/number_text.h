/* number_text.h - numbers as the programs' messages write them. */
#pragma once

#include <cstdint>
#include <string>

/* `n` with a comma between each group of three digits: "65,535",
   "50,000,000".  Pure. */
std::string with_commas(std::uint64_t n);
