#include <iostream>

#include "ProvisionCli.h"

int main(int argc, char** argv) { return ProvisionCli(std::cout, std::cerr).Main(argc, argv); }
