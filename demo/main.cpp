/* main.cpp - Quorvel on the host PC. */
#include <cstdio>

#include "demo/demo.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    int status = host_start("quorvel");
    if (status != 0) return status;
    status = demo_main(argc, argv);
    std::fflush(stdout);
    host_stop(status);
    return status;
}
