/*
 * Hands the arguments after the first to the command that one names and exits with its result, or
 * with 2 when no command matches.
 */
#include <iostream>
#include <string>

#include "Commands.h"

namespace {

void Usage(std::ostream& err)
{
    err << "usage: hvx run SCENARIO [--seed N] [--script FILE] [--out FILE]\n"
           "       hvx pack IN.xml OUT.hvx [--coder none|zlib|aesz]\n"
           "       hvx unpack IN.hvx OUT.xml\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        Usage(std::cerr);
        return 2;
    }
    const std::string command = argv[1];
    // The argc check keeps argv + 2 within bounds; "hvx run" alone has argc 2, so args is empty.
    const hvx::TArgs args(argv + 2, argv + argc);
    try {
        if (command == "run")
            return hvx::RunCommand(args, std::cout, std::cerr);
        if (command == "pack")
            return hvx::PackCommand(args, std::cout, std::cerr);
        if (command == "unpack")
            return hvx::UnpackCommand(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "hvx: " << e.what() << "\n";
        return 1;
    }
    // Reached only by an unknown name, as each match returns.
    Usage(std::cerr);
    return 2;
}
