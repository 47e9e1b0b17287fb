// game-host: runs the game headless, driven by a script, and prints the trace
// of everything it does (see host/driver/Host.h for the command line and the
// exit statuses).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/GameBinding.h"
#include "host/driver/Host.h"

namespace {

// Whether file descriptor `fd` was closed when the program started; a closed
// one is then opened on /dev/null, so that no file the run opens takes its
// place (and receives the trace, say).
bool closedAtStart(int fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) return false;
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool noInput = closedAtStart(0);
    const bool noOutput = closedAtStart(1);
    closedAtStart(2);

    std::vector<std::string> args(argv + 1, argv + argc);
    eng::host::HostArgs parsed = eng::host::parseHostArgs(args);
    if (!parsed.error.empty()) {
        std::cerr << "game-host: " << parsed.error << "\n" << eng::host::hostUsage();
        return 2;
    }
    if (noOutput) {
        std::cerr << "game-host: cannot write the trace: standard output is closed\n";
        return 3;
    }
    if (parsed.options.help) {
        std::cout << eng::host::hostUsage() << std::flush;
        return std::cout ? 0 : 3;
    }
    // Standard input is read here, where its reading can fail for a reason
    // (closed, a directory, an I/O error) that a stream would not tell.
    std::istringstream script;
    if (parsed.options.script == "-") {
        std::string text, why;
        if (noInput || !eng::host::readScriptSource("-", text, why)) {
            std::cerr << "game-host: cannot read script <stdin>: " << (noInput ? "standard input is closed" : why)
                      << "\n";
            return 2;
        }
        script.str(text);
    }
    return eng::host::runHost(parsed.options, eng::host::gameBinding(), script, std::cout, std::cerr);
}
