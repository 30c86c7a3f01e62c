/*
 * Starts an Xvfb server with the screens requested beforehand and points this process's
 * environment at it. The request is only stored at first; the start forks the server, waits on a
 * pipe for its display number and then sets the variables. If no number arrives, the environment
 * stays as it was. An exit handler stops the server.
 */
#include "support/XvfbDisplay.h"

#include <QByteArray>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vorn::test {

namespace {

pid_t server = -1;

// A static inside the function is built on first use, so static initialisers in other source files
// can call want() in any order.
QList<QSize>& wanted() {
    static QList<QSize> screens;
    return screens;
}

void stopServer() {
    // kill() with 0 or -1 would signal a whole set of processes, not one server.
    if (server <= 0) return;
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    server = -1;
}

} // namespace

bool XvfbDisplay::running() { return server > 0; }

bool XvfbDisplay::want(const QList<QSize>& screens) {
    wanted() = screens;
    return true;
}

void XvfbDisplay::startIfWanted(int argc, char** argv) {
    const QList<QSize>& screens = wanted();
    if (server > 0 || screens.isEmpty()) return;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) return;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    std::vector<std::string> arguments{"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-nolisten", "tcp",
                                       "-noreset"};
    for (int i = 0; i < screens.size(); ++i) {
        arguments.push_back("-screen");
        arguments.push_back(std::to_string(i));
        // A size of 1280 by 800 becomes "1280x800x24".
        arguments.push_back(std::to_string(screens[i].width()) + "x" + std::to_string(screens[i].height()) +
                            "x24");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The server goes when the test process goes, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(pipeEnds[0]);
        std::vector<char*> argv;
        for (std::string& each : arguments) argv.push_back(each.data());
        argv.push_back(nullptr);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        return;
    }
    // Xvfb writes the number of the display it took once it accepts clients.
    std::string number;
    char c;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeEnds[0]);
    // The read reached end of file without a number, as when Xvfb could not be executed; waiting
    // for the child leaves no zombie.
    if (number.empty()) {
        ::waitpid(child, nullptr, 0);
        return;
    }
    server = child;
    std::atexit(stopServer);
    // A number of "99" gives DISPLAY=":99".
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("VORN_TEST_XVFB", "1");
}

} // namespace vorn::test
