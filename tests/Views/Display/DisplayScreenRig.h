#pragma once

// The presentation screen on a virtual X display, with a status of the test's own, a feed
// read from a file and a way to ask the page what it was given.
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Traffic/TrafficFixtures.h"
#include "Views/Display/DisplayScreen.h"
#include "support/TestEnvironment.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <memory>

namespace vorn::test {

// A page that records every call of the three page functions, with the turn of the
// page's event loop it came in (calls of one evaluation share a turn).
inline const char* recordingPage = R"(<!doctype html><html><head><meta charset="utf-8"><script>
window.calls = []; window.turn = 0; var pending = false;
function note(kind, value) {
  window.calls.push({kind: kind, turn: window.turn, value: value});
  if (!pending) { pending = true; setTimeout(function () { window.turn++; pending = false; }, 0); }
}
window.vornStatus = function (doc) { note('status', doc); };
window.vtpanelTraffic = function (doc) { note('traffic', doc); };
window.vornOnline = function (on) { note('online', on); };
</script></head><body>opname</body></html>)";

class DisplayRig {
public:
    explicit DisplayRig(std::optional<QString> page = QString::fromUtf8(recordingPage)) {
        AppLanguage::shared().set("nl");
        Settings::remove(QStringLiteral("windowFrame.") + DisplayScreen::autosave);
        const QString path = TestEnvironment::home() + "/feed.xml";
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(publication({situation({record("Accident", "acc", at(900001))})}));
        file.close();
        qputenv("VORN_TRAFFIC_FEED", QUrl::fromLocalFile(path).toEncoded());
        DisplayScreen::Options options;
        if (page) options.page = [page] { return page; };
        options.status = [this] {
            ++statusCalls;
            return status;
        };
        options.traffic = &traffic;
        screen = std::make_unique<DisplayScreen>(options);
    }
    ~DisplayRig() {
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qunsetenv("VORN_TRAFFIC_FEED");
    }

    // Opens the window and waits for the page's first push.
    bool openAndLoad() {
        screen->open();
        if (!screen->web()) return false;
        QSignalSpy loaded(screen->web()->page(), &QWebEnginePage::loadFinished);
        return loaded.wait(30000);
    }

    // What the page answers to a script.
    QVariant ask(const QString& script) {
        QVariant answer;
        bool answered = false;
        QEventLoop loop;
        screen->web()->page()->runJavaScript(script, [&](const QVariant& value) {
            answer = value;
            answered = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!answered) loop.exec();
        return answer;
    }
    // The recorded calls as (kind, turn) pairs.
    QList<std::pair<QString, int>> calls() {
        const QJsonArray list =
            QJsonDocument::fromJson(
                ask("JSON.stringify(window.calls.map(function (c) { return [c.kind, c.turn]; }))")
                    .toString()
                    .toUtf8())
                .array();
        QList<std::pair<QString, int>> out;
        for (const QJsonValue& each : list) out.append({each[0].toString(), each[1].toInt()});
        return out;
    }

    QJsonObject status{{"title", "Nummer"}};
    int statusCalls = 0;
    TrafficInfo traffic;
    std::unique_ptr<DisplayScreen> screen;
};

} // namespace vorn::test
