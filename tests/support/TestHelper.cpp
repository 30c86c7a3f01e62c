// A second process for tests: logs lines, or writes and reads keyring items,
// with the environment (HOME, XDG folders, D-Bus session) of the test that starts it.
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Keychain.h"
#include "Core/Product.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <jack/jack.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(vorn::Product::organisation);
    QCoreApplication::setApplicationName(vorn::Product::name);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("log")) {
        const int count = args[1].toInt();
        for (int i = 0; i < count; ++i) vorn::AppLog::shared().log(vorn::AppLog::Kind::info, args[2].arg(i));
        vorn::AppLog::shared().queue().sync([] {});
        return 0;
    }
    if (args.size() == 1 && args[0] == QLatin1String("log-while-ending")) {
        // Lines logged once the process has begun to end, after Qt's own statics are
        // gone, as while an exit handler waits for a server that does not answer: one
        // from the main thread there, one from another thread while it waits.
        std::atexit([] {
            vorn::AppLog::shared().log(vorn::AppLog::Kind::error, QStringLiteral("bij het einde"));
            std::thread([] {
                vorn::AppLog::shared().log(vorn::AppLog::Kind::error, QStringLiteral("van elders bij het einde"));
            }).join();
            vorn::AppLog::shared().queue().sync([] {});
        });
        vorn::AppLog::shared().log(vorn::AppLog::Kind::info, QStringLiteral("gestart"));
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("keychain-write"))
        return vorn::Keychain::write(args[2], args[1]) ? 0 : 1;
    if (args.size() == 2 && args[0] == QLatin1String("keychain-read")) {
        const auto password = vorn::Keychain::read(args[1]).password;
        if (!password) return 1;
        std::fputs(password->toUtf8().constData(), stdout);
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("keychain-end-calls")) {
        // A read that waits on a stopped keyring, ended from here: prints the milliseconds
        // it took after the end. Then, once a line comes in (the keyring answers again),
        // one more read: "failed" or "read".
        using Clock = std::chrono::steady_clock;
        Clock::time_point returned;
        std::thread waiting([&] {
            vorn::Keychain::read(args[1]);
            returned = Clock::now();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point ended = Clock::now();
        vorn::Keychain::endCalls();
        waiting.join();
        const auto returnedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(returned - ended).count();
        std::printf("%lld\n", static_cast<long long>(returnedAfter));
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) return 1;
        std::puts(vorn::Keychain::read(args[1]).failed ? "failed" : "read");
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("jack-probe")) {
        // A client name of its own: names are shared by every server of the machine.
        const QByteArray client = "vorn-probe-" + QByteArray::number(::getpid());
        const QByteArray server = args[1].toUtf8();
        jack_status_t status{};
        jack_client_t* jack =
            jack_client_open(client.constData(), jack_options_t(JackNoStartServer | JackServerName), &status,
                             server.constData());
        if (!jack) return 1;
        jack_client_close(jack);
        return 0;
    }
    if (args.size() == 1 && args[0] == QLatin1String("language")) {
        const QString code = vorn::AppLanguage::shared().code(); // installs the translator first
        const QString line = code + QLatin1Char(' ') + vorn::L("Annuleren");
        std::fputs(line.toUtf8().constData(), stdout);
        return 0;
    }
    std::fputs("usage: vorn-test-helper log N TEXT | log-while-ending | keychain-write ACCOUNT PASSWORD | keychain-read ACCOUNT "
               "| jack-probe SERVER | language\n",
               stderr);
    return 2;
}
