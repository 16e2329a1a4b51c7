/*
 * Parses the arguments and hands the options to runProgram(), whose result becomes the exit code.
 * A bad command line prints the error and usage to stderr and exits with 2; help goes to stdout
 * with 0.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/program.hpp"
#include "platform/huge_page_heap.hpp"

int main(int argc, char** argv) {
    // Comes before all other work, so a restart has nothing to undo.
    nw::restartWithHugePageHeap(argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = nw::parseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "neuroweave: %s\n%s", error.c_str(), nw::usageText());
        return 2;
    }
    if (options->help) {
        std::fputs(nw::usageText(), stdout);
        return 0;
    }
    return nw::runProgram(*options);
}
