#pragma once

// The settings pages on services of the test's own: an offline station, a feed read from a
// file, the real speech service and programme logger over a programme input that captures
// when the test says so, and a track-information store that looks nothing up.
#include "Audio/ProgrammeTestSupport.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Broadcast/ProgramLogger.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Playout/StationTestRig.h"
#include "Traffic/TrafficFixtures.h"
#include "Traffic/TrafficInfo.h"
#include "Traffic/TrafficSpeech.h"
#include "Views/Settings/OpenPanels.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace vorn::test {

// Every key a page of these tests reads, so a case can tell what was written.
inline const QStringList pageKeys{
    "traffic.enabled", "perf.show", "traffic.voice", "traffic.rate", "traffic.maxItems", "traffic.whenEmpty",
    "traffic.accidents", "traffic.intro", "traffic.outro", "traffic.gainDB", "lufsTarget", "lufsPreventClipping",
    "jingleFade", "autoMeasureBPM", "vt.duckDB", "player.barMode", "freeSpace.panel", "player.unlinkedFlash",
    "player.unlinkedFlashSeconds", "info.auto", "info.lang", "silence.enabled", "silence.threshold",
    "silence.seconds", "silence.action", "logger.enabled", "logger.bitrate", "logger.keepDays", "logger.folder"};

class SettingsCase : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        for (const QString& key : pageKeys) Settings::remove(key);
        clearStationSettings();
        answers = OpenPanels::current();
    }
    void TearDown() override {
        OpenPanels::current() = answers;
        logger.stop();
        logger.queue().sync([] {});
        qunsetenv("VORN_TRAFFIC_FEED");
    }

    // The station is made when the case asks, after it stored what the station reads.
    Station& station() {
        if (!rig) rig = std::make_unique<StationRig>();
        return *rig->station;
    }

    static QString feedPath() { return TestEnvironment::home() + "/feed.xml.gz"; }

    // A feed of these situations published by the test's traffic service.
    void publish(const QList<QByteArray>& situations) {
        QFile file(feedPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(gzipped(publication(situations)));
        file.close();
        qputenv("VORN_TRAFFIC_FEED", QUrl::fromLocalFile(feedPath()).toEncoded());
        Settings::setFlag("traffic.enabled", true); // the service fetches only while it is on
        QSignalSpy published(&traffic, &TrafficInfo::errorChanged);
        traffic.fetch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 10000));
        ASSERT_FALSE(traffic.error());
    }
    static QByteArray jam() {
        return situation({record("AbnormalTraffic", "j",
                                 at(900001, 900002) + element("queueLength", "3600") + element("delayTimeValue", "720"))});
    }

    static void choose(QComboBox* picker, int index) {
        ASSERT_NE(picker, nullptr);
        ASSERT_LT(index, picker->count());
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    static void chooseData(QComboBox* picker, const QVariant& data) {
        ASSERT_NE(picker, nullptr);
        const int index = picker->findData(data);
        ASSERT_GE(index, 0) << data.toString().toStdString();
        choose(picker, index);
    }
    static QStringList storedKeys() {
        QStringList stored;
        for (const QString& key : pageKeys)
            if (Settings::contains(key)) stored << key;
        return stored;
    }

    // Settings follow their keys through queued signals: a view shows a change once the
    // events have run.
    static bool shows(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 2000); }

    std::unique_ptr<StationRig> rig;
    TrafficInfo traffic;
    TrafficSpeech speech{TrafficSpeech::Options{&traffic, {}, {}, 0, {}, {}}};
    ManualTimer stats, numbers;
    StereoTool tool;
    ProcessedOutput output{tool, ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"}};
    ProgramInput input{output, ProgramInput::Options{numbers.factory(), false}};
    std::atomic<bool> capturing{false};
    ProgramLogger logger{ProgramLogger::Source{&input, [this] { return capturing.load(); }}};
    TrackInfoStore info{TrackInfoStore::Options{nullptr, nullptr, [] { return QList<PlaylistItem>{}; }}};
    OpenPanels answers;
};

} // namespace vorn::test
