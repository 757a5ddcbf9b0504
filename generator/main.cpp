/* main.cpp - Harnex on the host PC. */
#include "generator/generator.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    int status = host_start("harnex");
    if (status == 0) status = generator_main(argc, argv);
    return host_stop(status);
}
