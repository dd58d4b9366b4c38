#include <sys/resource.h>

#include <iostream>

#include "provision/ProvisionCli.h"

int main(int argc, char** argv) {
    // A core dump would hold the recorder passwords this program keeps in memory.
    const rlimit noCoreDump{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreDump);
    return ProvisionCli(std::cout, std::cerr).Main(argc, argv);
}
