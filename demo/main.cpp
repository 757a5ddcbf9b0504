/* main.cpp - Quorvel on the host PC. */
#include "demo/demo.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    int status = host_start("quorvel");
    if (status == 0) status = demo_main(argc, argv);
    return host_stop(status);
}
