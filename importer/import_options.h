/* import_options.h - the importer's command line. */
#pragma once

#include <string>

#include "importer/import.h"

struct ImportCommand {
    bool help = false;
    bool version = false;
    bool quiet = false;         /* --quiet: nothing said unless it fails */
    std::string photo;          /* PHOTO */
    std::string folder = ".";   /* [FOLDER] */
    std::string height;         /* --height IMAGE, empty when not given */
    ImportSettings settings;
};

/* Parses argv[1..argc-1]: options (--fit MODE, --dither, --height IMAGE,
   --relief A, --smooth S, --threads N, --quiet, --help, --version; "--opt=value"
   works too, "--" ends the options) and the one or two names.  False with
   a message naming the bad argument in *error.  Reads only its arguments. */
bool parse_import_command(int argc, char** argv, ImportCommand* command, std::string* error);

/* The --help text. */
const char* import_usage();
