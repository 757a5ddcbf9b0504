/* main.cpp - Harnex on the host PC. */
#include <string>

#include "demo/demo_files.h"
#include "demo/version.h"
#include "generator/generator.h"
#include "platform/host.h"
#include "process/settings.h"
#include "toolkit/thread_pool.h"

int main(int argc, char** argv) {
    /* Its key comes from standard input without a display: the end of
       input counts as the key.  Esc is a key like any other. */
    static const std::string key_wait_title = std::string("Harnex \u2014 press a key to write ") + shade_table_name;
    const HostProgram harnex = {
        .name = "harnex",
        .title = "Harnex \u2014 building the table",
        .key_wait_title = key_wait_title.c_str(),
        .headless_command = "QUORVEL_VIDEO=headless harnex PICTURE.PCX </dev/null",
    };
    /* --help and --version print a text and need no PC: a bad setting
       must not stand between a person and the help. */
    const char* first_argument = argc > 1 ? argv[1] : nullptr;
    int status = asks_for_help_or_version(first_argument) ? host_start_text_only(harnex) : host_start(harnex);
    if (status == 0) {
        thread_pool_use_size(host_settings().threads);
        /* A table is to be built: its helpers start while the picture is
           read, awake when the table begins. */
        if (first_argument && !asks_for_help_or_version(first_argument))
            thread_pool_start_helpers(thread_pool_size() - 1);
        status = generator_main(argc, argv);
    }
    return host_stop(status);
}
