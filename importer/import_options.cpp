/* import_options.cpp - options and names, every value checked. */
#include "importer/import_options.h"

#include <cerrno>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "importer/relief_limits.h"

namespace {

/* 4, 0.5: as short as it is exact. */
std::string number_text(double v) {
    // "%g" at its default six significant digits gives at most 13 characters for a double
    // (-1.23457e-308), so 32 leaves room; a value needing more digits would be shown rounded.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

/* The value of `--name text`, from `low` to `high`.  A number too small
   for a double's full precision (1e-320) is still that number: strtod's
   underflow is only a range error when it gives up on it altogether. */
bool parse_number(const std::string& name, const std::string& text, double low, double high, const char* kind,
                  double* out, std::string* error) {
    // Built before any check, because both failures below end with the same range.
    const std::string wanted = std::string("give ") + kind + " from " + number_text(low) + " to " + number_text(high);
    // strtod sets errno on a range error but never clears it, so an ERANGE left by an earlier call
    // would look like this one's.
    errno = 0;
    char* end = nullptr;
    // Empty text never reaches strtod, so end stays null; the next test must ask text.empty()
    // before it reads *end.
    double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    // With no digits strtod leaves end at the start, so "abc" fails on *end just as "4x" does. It
    // also accepts "nan" and skips leading blanks, hence the last two tests; the cast is needed
    // because isspace is undefined for a negative char.
    if (text.empty() || *end != '\0' || std::isnan(v) || std::isspace(static_cast<unsigned char>(text[0]))) {
        *error = name + " " + text + ": not a number; " + wanted;
        return false;
    }
    // "1e999" comes back infinite with ERANGE. A typed "inf" sets no error, but lies above high
    // and is refused by the same branch.
    bool overflow = errno == ERANGE && std::isinf(v);
    if (overflow || v < low || v > high) {
        *error = name + " " + text + ": out of range; " + wanted;
        return false;
    }
    *out = v;
    return true;
}

}  // namespace

const char* import_usage() {
    // Static, so the text is put together on the first call and the pointer returned stays valid
    // afterwards; the caller must not free it. File names, limits and defaults come from the
    // shared constants, so the help follows them when they change.
    static const std::string text =
        std::string("usage: quorvel-import [OPTIONS] PICTURE [FOLDER]\n"
                    "\n"
                    "Turns a PNG, JPEG, GIF, WebP or PCX picture into what the relief demo\n"
                    "reads: ") +
        colour_picture_name + " (the colour picture), " + height_picture_name + " (the height picture) and\n" +
        shade_table_name + " (the shade table, the same bytes harnex makes for " + colour_picture_name +
        ").\n"
        "FOLDER is the current folder unless given, and is created if needed;\n"
        "files of those names there are replaced.  Then: cd FOLDER && quorvel\n"
        "\n"
        "A 320 x 200, 256-colour PCX (8 bits in one plane, with its palette) is\n"
        "kept as it is: " + colour_picture_name + " is a copy of it and the relief comes from its\n"
        "own brightness; --dither is refused for it, and --fit only fits a\n"
        "--height picture.  Any other PCX is imported as a photo.\n"
        "\n"
        "  --fit crop|pad|stretch  fit the photo to the 4:3 screen by cutting out its\n"
        "                          centre (default), adding black bars, or ignoring\n"
        "                          its shape\n"
        "  --dither                Floyd-Steinberg dithering (better from afar, worse\n"
        "                          pixel by pixel; off by default)\n"
        "  --height IMAGE          heights from IMAGE (a greyscale height or depth\n"
        "                          picture, fitted the same way) instead of the\n"
        "                          photo's brightness\n"
        "  --relief A              height = 64 + A x luminance, A from " + number_text(relief_least) + " to " +
        number_text(relief_most) + "\n"
        "                          (default " + number_text(default_relief) + ")\n"
        "  --smooth S              smooth the heights with a Gaussian of S pixels,\n"
        "                          " + number_text(smoothing_least) + " to " + number_text(smoothing_most) +
        " (default " + number_text(default_smoothing) + "; 0 for none)\n"
        "  --threads N             use N threads (default: QUORVEL_THREADS, else one\n"
        "                          per CPU this process may use); the files\n"
        "                          are the same for any N\n"
        "  --quiet                 say nothing unless it fails (by default a progress\n"
        "                          line on a terminal, and one closing line always)\n"
        "  --help                  show this text\n"
        "  --version               show the version\n";
    return text.c_str();
}

// One pass from left to right, stopping at the first bad argument; *command and *names then hold
// whatever was read before it, so use them only after true. An option given twice keeps its last
// value. How many names there are is left to the caller.
bool parse_import_options(int argc, char** argv, ImportCommand* command, std::vector<std::string>* names,
                          std::string* error) {
    *command = ImportCommand{};
    names->clear();
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An empty argument or a lone "-" counts as a name. Once "--" has been seen everything
        // does, even a second "--".
        if (options_done || arg.size() < 2 || arg[0] != '-' || arg == "-") {
            names->push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        std::string name = arg, value;
        bool inline_value = false;
        // Split at the first '=', so "--height=a=b.png" gives the value "a=b.png". Only a leading
        // "--" qualifies: "-h=1" stays whole and ends as an unknown option.
        if (std::size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        // Takes the next argument whatever it looks like, so "--relief -1" gets as far as the
        // range check and "--height --dither" names a picture called "--dither". Advancing i here
        // keeps the loop from reading the value again.
        auto take_value = [&]() -> bool {
            if (inline_value) return true;
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto no_value = [&]() -> bool {
            // Tests the flag, not the value, so "--quiet=" with nothing after it is refused too.
            if (inline_value) *error = name + " takes no value";
            return !inline_value;
        };
        if (name == "--help" || name == "-h") {
            if (!no_value()) return false;
            // Parsing goes on after this, so a bad argument later in the line still fails.
            command->help = true;
        } else if (name == "--version") {
            if (!no_value()) return false;
            command->version = true;
        } else if (name == "--quiet") {
            if (!no_value()) return false;
            command->quiet = true;
        } else if (name == "--dither") {
            if (!no_value()) return false;
            command->settings.dither = true;
        } else if (name == "--fit") {
            if (!take_value()) return false;
            if (!parse_fit_mode(value, &command->settings.fit)) {
                *error = "--fit " + value + ": not a fit mode (crop, pad or stretch)";
                return false;
            }
        } else if (name == "--height") {
            if (!take_value()) return false;
            // An empty height means the option was not given, so an empty value would be silently
            // ignored if let through.
            if (value.empty()) {
                *error = "--height needs the name of a picture";
                return false;
            }
            command->height = value;
        } else if (name == "--relief") {
            if (!take_value()) return false;
            if (!parse_number(name, value, relief_least, relief_most, "a number", &command->settings.relief, error)) return false;
        } else if (name == "--smooth") {
            if (!take_value()) return false;
            if (!parse_number(name, value, smoothing_least, smoothing_most, "a number",
                              &command->settings.smoothing, error)) return false;
        } else if (name == "--threads") {
            if (!take_value()) return false;
            double n;
            // The range starts at 1, so a threads setting other than 0 shows that the option was
            // given; parse_form relies on this to refuse it.
            if (!parse_number(name, value, 1, 1024, "a whole number", &n, error)) return false;
            // 2.5 is within the range and is caught only here, while "1e2" passes as 100.
            if (n != std::floor(n)) {
                *error = "--threads " + value + ": not a whole number; give a whole number from 1 to 1024";
                return false;
            }
            command->settings.threads = static_cast<int>(n);
        } else {
            *error = arg + ": unknown option (see --help)";
            return false;
        }
    }
    return true;
}

bool parse_import_command(int argc, char** argv, ImportCommand* command, std::string* error) {
    std::vector<std::string> names;
    if (!parse_import_options(argc, argv, command, &names, error)) return false;
    // Comes before the names are counted, so "--help" alone succeeds; photo is then still empty.
    if (command->help || command->version) return true;
    if (names.empty()) {
        *error = "no photo named (see --help)";
        return false;
    }
    // names[2] is the first name too many, so that is the one the message shows.
    if (names.size() > 2) {
        *error = names[2] + ": one photo and one folder at most (see --help)";
        return false;
    }
    command->photo = names[0];
    if (names.size() == 2) command->folder = names[1];
    // The default is ".", so this is empty only when the second name was given as "".
    if (command->folder.empty()) {
        *error = "the folder name is empty";
        return false;
    }
    return true;
}
