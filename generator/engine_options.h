/* engine_options.h - harnex's command line for engine tables.

     harnex --format FORMAT [OPTIONS] PALETTE [-o OUTPUT]
     harnex --verify --format FORMAT [OPTIONS] PALETTE TABLE
     harnex --report --format FORMAT [OPTIONS] PALETTE TABLE

   The plain `harnex PICTURE.PCX` of the demo is not this: it starts with a
   picture's name, never with an option.  Pure: reads only its arguments. */
#pragma once

#include <string>

#include "generator/engine_table.h"
#include "generator/palette_file.h"

enum class EngineAction { build, verify, report };

struct EngineCommand {
    EngineAction action = EngineAction::build;
    TableOptions options; /* format, rules and the numbers given */
    PaletteFileFormat palette_format = PaletteFileFormat::detect;
    std::string palette; /* PALETTE */
    std::string table;   /* TABLE, for verify and report */
    std::string output;  /* -o, else table_default_output */
    std::string wad;     /* --wad, empty when not given */
    std::string preview; /* --preview, empty when not given */
    bool show = false;   /* --show: on screen, then a key */
};

/* Whether argv[1] makes this run an engine-table command: an argument
   starting with "-" that is not "-", "--help" or "--version" (a picture
   whose name starts with "-" is given as ./-name). */
bool is_engine_command(int argc, char** argv);

/* Whether the command asks for the display (--show before any "--"):
   the host must then be started with one. */
bool engine_command_shows(int argc, char** argv);

/* Parses argv[1..argc-1]: the options (each at most once, "--opt value"
   or "--opt=value", "--" ends them) and the names, checked against each
   other (--format is needed; --rules must be one of the format's;
   --levels and --fullbrights belong to quake-colormap, --shades,
   --translucency and --weights to build-palette, --wad to doom-colormap;
   -o, --wad and --show to a build; the numbers in their ranges).  True
   with *command filled; false with a message in *error that names the
   argument, what is wrong and what to give instead. */
bool parse_engine_command(int argc, char** argv, EngineCommand* command, std::string* error);

/* The --help text's part for engine tables. */
const char* engine_usage();
