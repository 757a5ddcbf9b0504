/* engine_palettes.h - palettes chosen to show each engine rule's corners. */
#pragma once

#include <vector>

#include "generator/engine_table.h"

/* Palettes the tests run every rule on, each with a name for messages. */
struct NamedPalette {
    const char* name;
    EnginePalette palette;
};
std::vector<NamedPalette> test_palettes();
