#include "Audio/BusID.h"
#include "Audio/BusRoute.h"
#include "Audio/DecoderFrameSource.h"
#include "Audio/OutputBus.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Product.h"
#include "Library/FolderWatcher.h"
#include "Library/Library.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSocketNotifier>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop like a normal quit, so the stop is logged
// and queued writes land before the process ends.
void quitOnTerminationSignals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(vorn::Product::organisation);
    QApplication::setApplicationName(vorn::Product::name);
    QApplication::setApplicationVersion(vorn::Product::version());
    quitOnTerminationSignals(app);

    vorn::AppLanguage::shared();
    auto& log = vorn::AppLog::shared();
    log.log(vorn::AppLog::Kind::info, vorn::Product::name + QStringLiteral(" ") + vorn::Product::version() +
                                          QStringLiteral(" gestart"));

    // Every measure (loudness, intro, tempo, waveform) reads files through the decoder the decks play with.
    vorn::DecoderFrameSource::install();
    vorn::Library::shared().reload();
    // Follows the library's folder list from its first publication on.
    vorn::FolderWatcher::shared();
    // One bus per player group; until routes are stored each plays on the default output.
    std::vector<std::unique_ptr<vorn::OutputBus>> buses;
    for (const vorn::BusID id : vorn::allBusIDs()) {
        buses.push_back(std::make_unique<vorn::OutputBus>(id));
        buses.back()->apply(vorn::BusRoute{});
    }

    QMainWindow window;
    window.setWindowTitle(vorn::Product::name);
    window.resize(1500, 950);
    window.setMinimumSize(1100, 700);
    window.setCentralWidget(new QLabel(vorn::Product::name));
    window.show();

    const int status = app.exec();
    log.log(vorn::AppLog::Kind::info, vorn::Product::name + QStringLiteral(" afgesloten"));
    log.queue().sync([] {});
    return status;
}
