// game-host: runs the game headless, driven by a script, and prints the trace
// of everything it does (see host/driver/Host.h for the command line).
#include <iostream>
#include <string>
#include <vector>

#include "host/GameBinding.h"
#include "host/driver/Host.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    eng::host::HostArgs parsed = eng::host::parseHostArgs(args);
    if (!parsed.error.empty()) {
        std::cerr << "game-host: " << parsed.error << "\n" << eng::host::hostUsage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << eng::host::hostUsage();
        return 0;
    }
    return eng::host::runHost(parsed.options, eng::host::gameBinding(), std::cin, std::cout, std::cerr);
}
