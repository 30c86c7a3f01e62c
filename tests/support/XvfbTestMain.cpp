// The main of a test program that needs a real X11 display: it starts an Xvfb server
// of its own on a free display (Xvfb picks the number and tells it through a pipe, so
// parallel programs never meet), runs the tests on Qt's xcb platform and stops it.
#include "support/TestEnvironment.h"

#include "Core/Product.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t startXvfb() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::string fd = std::to_string(pipeEnds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string number;
    char c = 0;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeEnds[0]);
    if (child < 0 || number.empty()) return -1;
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
    return child;
}

} // namespace

int main(int argc, char** argv) {
    vorn::test::TestEnvironment::prepare();
    const pid_t server = startXvfb();
    if (server < 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(vorn::Product::organisation);
        QApplication::setApplicationName(vorn::Product::name);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    vorn::test::TestEnvironment::cleanUp();
    return status;
}
