/* display_chooser.cpp - QUORVEL_VIDEO to a backend. */
#include "display/display_chooser.h"

#include "display/display_null.h"

namespace {

// Gives null_display_backend() the signature the table needs. It cannot fail, so the error string
// is left untouched.
const DisplayBackend* null_backend(std::string*) { return null_display_backend(); }

struct NamedBackend {
    const char* name;
    const DisplayBackend* (*get)(std::string* error);
};

/* The first is the default. */
constexpr NamedBackend backends[] = {
    {"window", acquire_display_backend},
    {"headless", null_backend},
};

constexpr std::size_t backend_count = sizeof backends / sizeof backends[0];

}  // namespace

const char* const* display_backend_names() {
    // Built once, on the first call. The list has one slot more than the table and n{} zeroes it,
    // so the slot after the last name stays null and ends the list.
    static const auto names = [] {
        struct Names {
            const char* list[backend_count + 1];
        } n{};
        for (std::size_t i = 0; i < backend_count; ++i) n.list[i] = backends[i].name;
        return n;
    }();
    return names.list;
}

const DisplayBackend* choose_display_backend(const std::string& name, std::string* error) {
    // An empty name takes the first entry, so reordering the table changes the default.
    if (name.empty()) return backends[0].get(error);
    for (const NamedBackend& backend : backends)
        if (name == backend.name) return backend.get(error);
    if (error) *error = "no display backend called \"" + name + "\"";
    return nullptr;
}
