/* window_module_loader.cpp - the native display backend: the SDL window
   module, loaded on the first window.

   The window lives in quorvel-window.so so that a headless run never loads
   SDL and the dozens of libraries behind it.  It is looked for beside the
   running program (the build tree), then in the installed module folder
   relative to it (so any prefix, and a moved install tree, works), then on
   the library search path. */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "display/display_module.h"

#ifndef QUORVEL_WINDOW_MODULE_FROM_BIN
#define QUORVEL_WINDOW_MODULE_FROM_BIN "../lib/quorvel"
#endif

namespace {

std::string program_folder() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string whole(path, static_cast<std::size_t>(n));
    std::string::size_type slash = whole.rfind('/');
    return slash == std::string::npos ? "" : whole.substr(0, slash);
}

}  // namespace

const DisplayBackend* acquire_display_backend(std::string* error) {
    static const DisplayBackend* found = nullptr;
    if (found) return found;
    std::string folder = program_folder();
    std::string candidates[3] = {
        folder.empty() ? "" : folder + "/" + window_module_file,
        folder.empty() ? "" : folder + "/" QUORVEL_WINDOW_MODULE_FROM_BIN "/" + window_module_file,
        window_module_file,
    };
    std::string first_error;
    for (const std::string& candidate : candidates) {
        if (candidate.empty()) continue;
        /* Kept loaded to the end: the window thread and SDL live in it. */
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (first_error.empty()) first_error = ::dlerror();
            continue;
        }
        auto entry = reinterpret_cast<const DisplayBackend* (*)()>(::dlsym(handle, window_module_entry));
        const DisplayBackend* table = entry ? entry() : nullptr;
        if (!table || table->version != display_module_version) {
            if (error) *error = candidate + " is not the window module of this build";
            return nullptr;
        }
        found = table;
        return found;
    }
    if (error) *error = "cannot load the window support: " + first_error;
    return nullptr;
}
