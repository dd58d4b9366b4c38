/*
 * Passes the arguments after the program name, and the standard streams, to RecorderControl::Main.
 */
#include <iostream>
#include <string>
#include <vector>

#include "recorder/RecorderControl.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RecorderControl::Main(args, std::cout, std::cerr);
}
