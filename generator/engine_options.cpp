/* engine_options.cpp - the options, their values, and which go together. */
#include "generator/engine_options.h"

#include <cstring>
#include <vector>

namespace {

/* Every option: whether it takes a value. */
struct OptionName {
    const char* name;
    bool takes_value;
};

// An entry's position here is also its slot in the values array of parse_engine_command, which
// takes its size from this table, so a new option needs no other storage.
const OptionName option_names[] = {
    {"--format", true},       {"--palette-format", true}, {"--rules", true},
    {"--levels", true},       {"--fullbrights", true},    {"--shades", true},
    {"--translucency", true}, {"--weights", true},        {"--reserve", true},
    {"--wad", true},          {"--preview", true},        {"-o", true},
    {"--verify", false},      {"--report", false},        {"--show", false},
};

// Returns a pointer into option_names itself, not a copy, because callers subtract option_names
// from it to get the option's index. The match is exact, with no abbreviations, and null means an
// unknown name.
const OptionName* find_option(const std::string& name) {
    for (const OptionName& o : option_names)
        if (name == o.name) return &o;
    return nullptr;
}

// Plain text used by both --format messages, so a new format has to be added here by hand.
const char* all_formats = "fog, doom-colormap, quake-colormap, build-palette";

/* The rules `format` takes, as the command line names them. */
std::string rules_of(TableFormat format) {
    std::string list;
    for (TableRules r : {TableRules::standard, TableRules::freedoom, TableRules::overbright}) {
        TableRules back;
        const char* name = table_rules_name(format, r);
        // A rule is listed only when the format has a name for it and that name parses back to the
        // same rule, so the message cannot offer a name that --rules would refuse.
        if (!name || !parse_table_rules(name, format, &back) || back != r) continue;
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    return list;
}

/* A whole number from `low` to `high`, all of `text`. */
bool whole_number(const std::string& text, int low, int high, int* out) {
    // Six digits at most keep the value at or below 999999, so the sum below cannot overflow an
    // int. Leading zeros count toward the six: "0064" is 64, but "0000064" is refused.
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    for (char c : text) {
        // Signs, spaces and decimal points are refused here too, so "+5" and "5 " both fail.
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

bool number_option(const std::string& option, const std::string& text, int low, int high, int* out,
                   std::string* error) {
    if (whole_number(text, low, high, out)) return true;
    *error =
        option + ": \"" + text + "\" is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}

// Collects the three numbers in a local array and copies them out only when all are good, so a
// refused text leaves the caller's weights as they were.
bool weights_option(const std::string& text, int* weights, std::string* error) {
    int w[3];
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        std::size_t end = text.find(',', at);
        std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The first two pieces must end at a comma and the third must not. "30,59" fails at its
        // second piece for want of a comma, "1,2,3,4" at its third for having one. "30,59," fails
        // because its last piece is empty.
        if (!whole_number(piece, 0, 1000, &w[k]) || (k < 2) == (end == std::string::npos)) {
            *error =
                "--weights: \"" + text + "\" is not three whole numbers from 0 to 1000 as R,G,B (such as 30,59,11)";
            return false;
        }
        // After the last piece end is npos and this wraps to 0, which does no harm because the
        // loop is over and at is not read again.
        at = end + 1;
    }
    // With all three weights zero every colour would be at distance 0 from every other, and the
    // nearest search could not tell them apart.
    if (w[0] + w[1] + w[2] == 0) {
        *error = "--weights: 0,0,0 weighs no channel; give at least one above 0 (such as 30,59,11)";
        return false;
    }
    for (int k = 0; k < 3; ++k) weights[k] = w[k];
    return true;
}

/* Which format an option belongs to, or null for one that goes with all. */
struct OptionFormat {
    const char* name;
    TableFormat format;
};

// An option missing from this list, such as --reserve or --preview, is accepted with every format.
const OptionFormat format_options[] = {
    {"--levels", TableFormat::quake_colormap}, {"--fullbrights", TableFormat::quake_colormap},
    {"--shades", TableFormat::build_palette},  {"--translucency", TableFormat::build_palette},
    {"--weights", TableFormat::build_palette}, {"--wad", TableFormat::doom_colormap},
};

}  // namespace

bool is_engine_command(int argc, char** argv) {
    // Only the first argument decides, so a command that starts with the palette's name and puts
    // --format after it is not an engine command. The length test comes first because argv[1] may
    // not exist.
    if (argc < 2 || argv[1][0] != '-' || argv[1][1] == 0) return false;
    return std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "--version") != 0;
}

bool engine_command_shows(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Stops where parse_engine_command stops reading options: after "--" even "--show" is a
        // name.
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--show") == 0) return true;
    }
    return false;
}

// Works in two passes: the loop sorts the arguments into options, values and names, then the
// checks run on what was collected, so options may come in any order and between names. Results
// gather in a local command, so *command is untouched on failure, and the first problem found is
// the one reported.
bool parse_engine_command(int argc, char** argv, EngineCommand* command, std::string* error) {
    std::vector<std::string> given; /* options seen, each once */
    std::vector<std::string> names;
    // One slot for each entry of option_names, at the same index. A slot stays empty when its
    // option is not given.
    std::string values[sizeof option_names / sizeof option_names[0]];
    bool options_over = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An empty argument and a lone "-" count as names, not options.
        if (options_over || arg.empty() || arg[0] != '-' || arg == "-") {
            names.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_over = true;
            continue;
        }
        std::string value;
        bool value_inline = false;
        const std::size_t equals = arg.find('=');
        // Only the long form splits at "=", and at the first one: "--wad=a=b.wad" gives the value
        // "a=b.wad". "-o=x" is left whole and then refused as an unknown option.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            value_inline = true;
        }
        const OptionName* option = find_option(arg);
        if (!option) {
            *error = arg + ": no such option (harnex --help lists them)";
            return false;
        }
        // Compared after the "=value" part is cut off, so "--levels=64 --levels 32" is caught as a
        // repeat.
        for (const std::string& seen : given)
            if (seen == arg) {
                *error = arg + ": given twice; give it once";
                return false;
            }
        given.push_back(arg);
        if (!option->takes_value) {
            if (value_inline) {
                *error = arg + " takes no value (give it as " + arg + " alone)";
                return false;
            }
        } else if (!value_inline) {
            if (i + 1 >= argc) {
                *error = arg + ": its value is missing";
                return false;
            }
            // Takes the next argument as it stands, even if it starts with "-", and steps over it
            // so that the loop does not read it again as a name or an option.
            value = argv[++i];
        }
        // Catches "--wad=" as well as an empty next argument. Because of this, an empty slot in
        // values means that the option was not given, which c.wad and c.preview rely on below.
        if (option->takes_value && value.empty()) {
            *error = arg + ": its value is empty";
            return false;
        }
        values[option - option_names] = value;
    }
    auto has = [&](const char* name) {
        for (const std::string& seen : given)
            if (seen == name) return true;
        return false;
    };
    // The name must be one in option_names: the result of find_option is used without a null
    // check.
    auto value_of = [&](const char* name) { return values[find_option(name) - option_names]; };

    EngineCommand c;
    if (has("--verify") && has("--report")) {
        *error = "--verify and --report: give one of them";
        return false;
    }
    c.action = has("--verify") ? EngineAction::verify : has("--report") ? EngineAction::report : EngineAction::build;
    // For a build this holds "--report", which is meaningless there, so the messages below use it
    // only when the action is not a build.
    const char* action_name = c.action == EngineAction::verify ? "--verify" : "--report";
    if (!has("--format")) {
        *error = std::string("--format is needed: give one of ") + all_formats;
        return false;
    }
    // The format has to be known before the rules, the format-bound options and the default output
    // can be checked, so this comes before all of them.
    if (!parse_table_format(value_of("--format"), &c.options.format)) {
        *error = "--format: \"" + value_of("--format") + "\" is not a table format; give one of " + all_formats;
        return false;
    }
    const TableFormat format = c.options.format;
    const std::string format_name = table_format_name(format);
    if (has("--rules") && !parse_table_rules(value_of("--rules"), format, &c.options.rules)) {
        *error =
            "--rules: \"" + value_of("--rules") + "\" is not a rule of " + format_name + "; give " + rules_of(format);
        return false;
    }
    // Runs before any number is read, so "--format fog --levels 999" is told that --levels does
    // not apply, not that 999 is out of range.
    for (const OptionFormat& f : format_options)
        if (has(f.name) && f.format != format) {
            *error = std::string(f.name) + " applies to --format " + table_format_name(f.format) + " only, not " +
                     format_name;
            return false;
        }
    // --preview is not in this list, since verify and report may write one.
    if (c.action != EngineAction::build)
        for (const char* only_build : {"-o", "--wad", "--show"})
            if (has(only_build)) {
                *error = std::string(only_build) + " writes or shows a table, which " + action_name +
                         " does not (leave it out)";
                return false;
            }
    if (has("--palette-format") && !parse_palette_file_format(value_of("--palette-format"), &c.palette_format)) {
        *error = "--palette-format: \"" + value_of("--palette-format") +
                 "\" is not a palette form; give one of pcx, raw, vga6, wad, build, jasc, gpl, act, png";
        return false;
    }
    // In this and the next checks an option that was not given is skipped, and its field keeps the
    // default that TableOptions sets.
    if (has("--levels") && !number_option("--levels", value_of("--levels"), 2, 256, &c.options.levels, error))
        return false;
    if (has("--fullbrights") &&
        !number_option("--fullbrights", value_of("--fullbrights"), 0, 256, &c.options.fullbrights, error))
        return false;
    // The lower bound of 1 matters: build_build_rules and build_entry_target both divide by the
    // shade count.
    if (has("--shades") && !number_option("--shades", value_of("--shades"), 1, 256, &c.options.shades, error))
        return false;
    // Both ends are usable: in build_build_rules 0 leaves the pair's target at colour i, and 256
    // moves it all the way to colour j.
    if (has("--translucency") &&
        !number_option("--translucency", value_of("--translucency"), 0, 256, &c.options.translucency, error))
        return false;
    if (has("--weights") && !weights_option(value_of("--weights"), c.options.weights, error)) return false;
    if (has("--reserve")) {
        if (!parse_reserve_list(value_of("--reserve"), &c.options, error)) return false;
    }
    // This count must be checked before names[0] and names[1] are read below. With too many names
    // the message quotes the first surplus one, names[wanted]; with too few it gives just the
    // number.
    const std::size_t wanted = c.action == EngineAction::build ? 1 : 2;
    if (names.size() != wanted) {
        const char* shape = c.action == EngineAction::build ? "one name, PALETTE" : "two names, PALETTE and TABLE";
        *error = std::string(c.action == EngineAction::build ? "a build" : action_name) + " takes " + shape + ", not " +
                 std::to_string(names.size()) +
                 (names.size() > wanted ? " (\"" + names[wanted] + "\" is one too many)" : "");
        return false;
    }
    c.palette = names[0];
    if (wanted == 2) c.table = names[1];
    // Filled for verify and report as well, although -o is refused for them.
    c.output = has("-o") ? value_of("-o") : table_default_output(format);
    c.wad = value_of("--wad");
    c.preview = value_of("--preview");
    c.show = has("--show");
    *command = c;
    return true;
}

// Fixed text that is not made from option_names or the range checks, so an option, range or
// default changed above must be changed here too.
const char* engine_usage() {
    return "Shade tables for game engines (no display, no key):\n"
           "  harnex --format FORMAT [OPTIONS] PALETTE [-o OUTPUT]\n"
           "  harnex --verify --format FORMAT [OPTIONS] PALETTE TABLE\n"
           "  harnex --report --format FORMAT [OPTIONS] PALETTE TABLE\n"
           "FORMAT (default OUTPUT, rules):\n"
           "  fog             FOG.TBL, the demo's own table\n"
           "  doom-colormap   COLORMAP.lmp; --rules id (default) or freedoom\n"
           "  quake-colormap  colormap.lmp; --rules qlumpy (default) or overbright\n"
           "  build-palette   PALETTE.DAT; --rules build\n"
           "PALETTE: a PCX picture, a raw 768-byte palette or PLAYPAL, a WAD (its\n"
           "PLAYPAL), Build's PALETTE.DAT, JASC-PAL, GIMP .gpl, Adobe .act or an\n"
           "indexed PNG, known by its content.  Options:\n"
           "  --palette-format F   read PALETTE as F: pcx, raw, vga6 (6-bit raw),\n"
           "                       wad, build, jasc, gpl, act, png\n"
           "  --rules R            the rule the table is built by (above)\n"
           "  --levels N           quake-colormap: light rows, 2..256 (64)\n"
           "  --fullbrights N      quake-colormap: last colours kept bright, 0..256 (32)\n"
           "  --shades N           build-palette: shade tables, 1..256 (32)\n"
           "  --translucency N     build-palette: the mix, N/256 of the first, 0..256 (170)\n"
           "  --weights R,G,B      build-palette: the distance's weights (30,59,11)\n"
           "  --reserve A-B[,C-D]  entries kept as themselves and never chosen\n"
           "  -o OUTPUT            where the table goes\n"
           "  --wad OUT.WAD        doom-colormap: also a PWAD holding the COLORMAP lump\n"
           "  --preview FILE.png   also a picture of the table's rows\n"
           "  --show               show the table and wait for a key before writing\n"
           "  --verify             exit 0 when TABLE (or a WAD's COLORMAP) is exactly\n"
           "                       the table the rule gives, else 1 and where it differs\n"
           "  --report             per row: mean and worst CIEDE2000, flat runs\n"
           "Every file is replaced whole or not at all.\n";
}
