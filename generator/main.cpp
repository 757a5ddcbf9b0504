/* main.cpp - Harnex on the host PC. */
#include <cstdio>
#include <string>

#include "demo/demo_files.h"
#include "demo/version.h"
#include "generator/engine_main.h"
#include "generator/engine_options.h"
#include "generator/generator.h"
#include "platform/host.h"
#include "process/settings.h"
#include "toolkit/thread_pool.h"

namespace {

/* An engine table without --show is a batch run: no display or key, so
   no display setting is read, but QUORVEL_THREADS still sizes the pool. */
int start_batch(const HostProgram& harnex) {
    int status = host_start_text_only(harnex);
    if (status != 0) return status;
    int threads = 0;
    std::string message;
    if (!thread_setting_from_environment(&threads, &message)) {
        std::fprintf(stderr, "harnex: %s\n", message.c_str());
        return 2; /* a bad setting, as host_start() ends on */
    }
    thread_pool_use_size(threads);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    /* Its key comes from standard input without a display: the end of
       input counts as the key.  Esc is a key like any other. */
    const bool engine = is_engine_command(argc, argv);
    static const std::string key_wait_title =
        std::string("Harnex \u2014 press a key to write ") + (engine ? "the table" : shade_table_name);
    const HostProgram harnex = {
        .name = "harnex",
        .title = "Harnex \u2014 building the table",
        .key_wait_title = key_wait_title.c_str(),
        .headless_command = engine ? "QUORVEL_VIDEO=headless harnex --show --format FORMAT PALETTE </dev/null"
                                   : "QUORVEL_VIDEO=headless harnex PICTURE.PCX </dev/null",
    };
    /* --help and --version print a text and need no PC: a bad setting
       must not stand between a person and the help. */
    const char* first_argument = argc > 1 ? argv[1] : nullptr;
    int status = 0;
    if (engine && !engine_command_shows(argc, argv)) {
        status = start_batch(harnex);
    } else {
        status = asks_for_help_or_version(first_argument) ? host_start_text_only(harnex) : host_start(harnex);
        if (status == 0) thread_pool_use_size(host_settings().threads);
    }
    /* A table is to be built: its helpers start while the palette is
       read, awake when the table begins. */
    if (status == 0 && first_argument && !asks_for_help_or_version(first_argument))
        thread_pool_start_helpers(thread_pool_size() - 1);
    if (status == 0) status = engine ? engine_main(argc, argv) : generator_main(argc, argv);
    return host_stop(status);
}
