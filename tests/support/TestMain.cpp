#include "support/TestEnvironment.h"
#include "support/XvfbDisplay.h"

#include "Core/Product.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The tests the arguments select, as the program itself lists them.
std::vector<std::string> selectedTests(const std::vector<std::string>& arguments) {
    std::vector<std::string> listing = arguments;
    listing.push_back("--gtest_list_tests");
    std::vector<char*> argv;
    for (std::string& each : listing) argv.push_back(each.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    // "Suite." lines, each followed by its "  Test" lines; either may carry "  # ...".
    std::vector<std::string> names;
    std::string suite;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        at = end + 1;
        const bool isTest = line.rfind("  ", 0) == 0;
        if (const size_t comment = line.find("  #", isTest ? 2 : 0); comment != std::string::npos) line.resize(comment);
        if (isTest) names.push_back(suite + line.substr(2));
        else if (!line.empty()) suite = line;
    }
    return names;
}

bool runsInItsOwnProcess(const std::string& test, const std::vector<std::string>& arguments) {
    std::vector<std::string> childArguments = arguments;
    childArguments.push_back("--gtest_filter=" + test);
    std::vector<char*> argv;
    for (std::string& each : childArguments) argv.push_back(each.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The tests of a program share the process's services (the log, the settings, the
// switches and hubs that are made once per run), so each test expects the process
// and its folders to itself, as CTest runs them. A program run whole does the same:
// every test that the filter selects runs in a process of its own, one after the
// other. VORN_TEST_ONE_PROCESS=1 runs them in this process instead.
int runEachTestInItsOwnProcess(const std::vector<std::string>& tests, const std::vector<std::string>& arguments) {
    std::vector<std::string> failed;
    for (const std::string& test : tests)
        if (!runsInItsOwnProcess(test, arguments)) failed.push_back(test);
    for (const std::string& test : failed) std::printf("FAILED: %s\n", test.c_str());
    std::printf("%zu passed, %zu failed\n", tests.size() - failed.size(), failed.size());
    return failed.empty() ? 0 : 1;
}

QtMessageHandler qtHandler = nullptr;

// Qt refuses a connection with no more than a warning, and what hangs on it stays dead
// without a trace: whichever test makes Qt refuse one fails.
void failOnRefusedConnection(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool refused = message.startsWith(QLatin1String("QObject::connect")) ||
                         message.startsWith(QLatin1String("QObject::disconnect"));
    if (type == QtWarningMsg && refused)
        ADD_FAILURE() << "Qt refused a connection: " << message.toStdString();
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    // The arguments for a test's own process: all but the filter, which names the test.
    std::vector<std::string> arguments;
    std::vector<char*> original(argv, argv + argc);
    const int originalCount = argc;
    bool listing = false;
    bool oneTestNamed = false; // as CTest runs a test: its exact name, no pattern
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        listing = listing || argument.rfind("--gtest_list_tests", 0) == 0;
        if (argument.rfind("--gtest_filter=", 0) == 0)
            oneTestNamed = argument.find_first_of("*?:-", 15) == std::string::npos;
        else arguments.push_back(argument);
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!listing && !oneTestNamed && qEnvironmentVariable("VORN_TEST_ONE_PROCESS") != QLatin1String("1")) {
        const std::vector<std::string> tests = selectedTests(std::vector<std::string>(original.begin(), original.end()));
        if (tests.size() > 1) return runEachTestInItsOwnProcess(tests, arguments);
    }

    qtHandler = qInstallMessageHandler(&failOnRefusedConnection);
    vorn::test::XvfbDisplay::startIfWanted(originalCount, original.data());
    vorn::test::TestEnvironment::prepare();
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(vorn::Product::organisation);
        QApplication::setApplicationName(vorn::Product::name);
        status = RUN_ALL_TESTS();
    }
    vorn::test::TestEnvironment::cleanUp();
    return status;
}
