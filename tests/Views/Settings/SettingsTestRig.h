#pragma once

// The settings pages on services of the test's own: an offline station, a feed read from a
// file, the real speech service and programme logger over a programme input that captures
// when the test says so, and a track-information store that looks nothing up.
#include "Audio/ProgrammeTestSupport.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Broadcast/NowPlaying.h"
#include "Broadcast/ProgramLogger.h"
#include "Broadcast/StereoToolLink.h"
#include "Broadcast/StreamEncoder.h"
#include "Broadcast/StreamMonitor.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Playout/Stored/StreamStore.h"
#include "Plugins/StreamEffects.h"
#include "Surfaces/OnAirScreenLink.h"
#include "Playout/StationTestRig.h"
#include "Traffic/TrafficFixtures.h"
#include "Traffic/TrafficInfo.h"
#include "Traffic/TrafficSpeech.h"
#include "Views/Settings/OpenPanels.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QSettings>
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
    "silence.seconds", "silence.action", "logger.enabled", "logger.bitrate", "logger.keepDays", "logger.folder",
    "oas.enabled", "oas.host", "oas.port", "stream.enabled", "stream.type", "stream.host", "stream.port",
    "stream.mount", "stream.sid", "stream.user", "np.format", "np.skipShort", "np.idle", "oas.now", "oas.next",
    "oas.air1.source", "oas.air1.logic", "oas.air2.source", "oas.air2.logic", "oas.air3.source", "oas.air4.source",
    "oas.warn.silence", "oas.warn.stream", "oas.warn.emptyPlaylist", "oas.warn.priority", "oas.conf",
    "oas.stationname", "oas.slogan", "oas.led1.source", "oas.led1.logic", "oas.led1.text", "oas.led1.flash",
    "oas.led2.source", "oas.led2.logic", "oas.led2.text", "oas.led2.flash", "oas.led3.source", "oas.led3.logic",
    "oas.led3.text", "oas.led3.flash", "oas.led4.source", "oas.led4.logic", "oas.led4.text", "oas.led4.flash",
    "remote.enabled", "remote.port", "remote.control", "enc.enabled", "enc.host", "enc.port", "enc.mount",
    "enc.user", "enc.bitrate", "enc.name", "streams.saved", "stereotool.output.enabled", "stereotool.output.device",
    "stereotool.output.channel", "stereotool.enabled", "stereotool.stream.source", "stereotool.library",
    "stereotool.output.preset", "stereotool.preset", "pgm.refDBFS", "pgm.fall", "pgm.device", "pgm.channel",
    "pgm.meterSource", "pgm.enabled"};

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
        encoder.stop();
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
    // The settings file as written to disk, for what must never come into it.
    static QByteArray settingsFile() {
        Settings::sync();
        QFile file(QSettings(QSettings::IniFormat, QSettings::UserScope, "Vorn", "Vorn Playout").fileName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return file.readAll();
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
    // The publisher and the on-air screen link of the test's station, made when asked.
    NowPlaying& nowPlaying() {
        if (!publisher) publisher = std::make_unique<NowPlaying>(station());
        return *publisher;
    }
    OnAirScreenLink screen{OnAirScreenLink::Options{[this]() -> Station& { return station(); }, [] { return false; }}};
    StreamEffects effects;
    StreamMonitor monitor{{&input, [] {}}};
    StreamEncoder encoder{StreamEncoder::Chain{&input, &output, &tool, &effects, &monitor, [this] { return capturing.load(); }}};
    StreamStore streams;
    // The presets a search finds are those below the test's own folder.
    static QString presetRoot() { return TestEnvironment::home() + "/presets"; }
    StereoToolLink link{StereoToolLink::Places{{}, {}, presetRoot()}};
    std::unique_ptr<NowPlaying> publisher;
    OpenPanels answers;
};

} // namespace vorn::test
