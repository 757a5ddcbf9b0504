/* window_loader.cpp - window.h and window_probe.h over the window module.

   The module is loaded on the first window_open (or probe), from the
   folder of the running program, else from the library search path.  Until
   then, and in every headless run, no window is open and the other calls do
   nothing. */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/window.h"
#include "platform/window_module.h"
#include "platform/window_probe.h"

namespace {

const WindowModule* module = nullptr;

std::string program_folder() {
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string whole(path, static_cast<std::size_t>(n));
    std::string::size_type slash = whole.rfind('/');
    return slash == std::string::npos ? "" : whole.substr(0, slash);
}

bool load_module(std::string* error) {
    if (module) return true;
    std::string folder = program_folder();
    std::string beside = folder.empty() ? std::string(window_module_file) : folder + "/" + window_module_file;
    void* handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::string first_error = handle ? "" : ::dlerror();
    if (!handle) handle = ::dlopen(window_module_file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = "cannot load the window support: " + first_error;
        return false;
    }
    /* Kept loaded to the end: the window thread and SDL live in it. */
    auto entry = reinterpret_cast<const WindowModule* (*)()>(::dlsym(handle, window_module_entry));
    const WindowModule* table = entry ? entry() : nullptr;
    if (!table || table->version != window_module_version) {
        if (error) *error = beside + " is not the window module of this build";
        return false;
    }
    module = table;
    return true;
}

}  // namespace

bool window_open(const char* title, int scale, std::string* error) {
    return load_module(error) && module->open(title, scale, error);
}

void window_close() {
    if (module) module->close();
}

bool window_is_open() { return module && module->is_open(); }

void window_read_pointer(int* driver_x, int* driver_y, bool* moved, unsigned* buttons) {
    if (module) {
        module->read_pointer(driver_x, driver_y, moved, buttons);
        return;
    }
    *moved = false;
    *buttons = 0;
}

void window_warp_pointer(int driver_x, int driver_y) {
    if (module) module->warp_pointer(driver_x, driver_y);
}

int window_wait_key() { return module ? module->wait_key() : 0; }

void window_notify_quit() {
    if (module) module->notify_quit();
}

bool window_probe_open(int width, int height, std::string* error) {
    return load_module(error) && module->probe_open(width, height, error);
}

void window_probe_present(const std::uint8_t* display, const std::uint32_t argb[256], bool plain) {
    if (module) module->probe_present(display, argb, plain);
}

void window_probe_close() {
    if (module) module->probe_close();
}
