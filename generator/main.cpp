/* main.cpp - Harnex on the host PC. */
#include <cstdio>

#include "generator/generator.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    int status = host_start("harnex");
    if (status != 0) return status;
    status = generator_main(argc, argv);
    std::fflush(stdout);
    host_stop(status);
    return status;
}
