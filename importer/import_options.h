/* import_options.h - the importer's command line. */
#pragma once

#include <string>
#include <vector>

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

/* The options alone, as parse_import_command reads them, with every name
   (anything not an option, and all after "--") put in order into *names,
   however many; for the page's forms, whose names are not PHOTO [FOLDER].
   False with a message naming the bad argument in *error. */
bool parse_import_options(int argc, char** argv, ImportCommand* command, std::vector<std::string>* names,
                          std::string* error);

/* The --help text. */
const char* import_usage();
