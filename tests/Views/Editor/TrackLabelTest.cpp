// The lane header: its bindings, texts and normalisations as tables, then the header on
// generated files through the real waveform cache, loudness measurement and track database.
#include "Views/Editor/TrackLabel.h"
#include "Audio/Analysis/WaveformCache.h"
#include "Audio/DeckTestRig.h"
#include "Audio/Decks/DecoderFrameSource.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/ElidedComboBox.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Library/LibraryViewFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace vorn;
using namespace vorn::test;

namespace {

// Tests the lane header first as pure rules, then as a live widget. The rules read and write a
// PlaylistItem directly through static functions of TrackLabel, where a neutral value is stored as
// an empty optional. The fixture writes a WAV file, stores its track and builds a TrackLabel whose
// binding reads and replaces the test's own item, so a moved slider or a finished measurement can
// be checked on that item. Settings and the language are shared by the whole process, which is why
// tests that change them put them back.
PlaylistItem plainItem(double duration = 180) {
    return PlaylistItem(QUrl::fromLocalFile("/muziek/lied.wav"), "Lied", "Artiest", duration);
}

// A waveform with the same peak in each bucket. With the defaults, 2000 buckets over 200 s, a
// bucket covers 0.1 s; zero buckets give an empty list of peaks.
WaveformData constantWave(float peak, double duration = 200, int buckets = 2000) {
    WaveformData wave;
    wave.id = QUuid::createUuid();
    wave.peaks = QList<float>(buckets, peak);
    wave.duration = duration;
    return wave;
}

TEST(TrackLabelRules, SliderWritesStepAndStoreNeutralAsNone) {
    struct Case {
        double written;
        std::optional<double> stored;
    };
    // Written gains are rounded to steps of 0.5 dB, halves away from zero: 0.25 becomes 0.5 and
    // 1.74 becomes 1.5. What rounds to 0 is stored as no gain, and so is a NaN.
    for (const Case& c : {Case{0.24, std::nullopt}, Case{0.25, 0.5}, Case{-0.25, -0.5}, Case{-24, -24}, Case{12, 12},
                          Case{1.74, 1.5}, Case{std::numeric_limits<double>::quiet_NaN(), std::nullopt}}) {
        PlaylistItem item = plainItem();
        // Starts with a gain, so that a neutral result has to clear the old value and cannot pass
        // by leaving the field untouched.
        item.gainDB = 3;
        TrackLabel::writeGain(item, c.written);
        EXPECT_EQ(item.gainDB, c.stored) << c.written;
    }
    // Speed is rounded to hundredths, and 1.00 is the neutral value that is stored as none.
    for (const Case& c : {Case{1.004, std::nullopt}, Case{0.926, 0.93}, Case{0.8, 0.8}, Case{1.25, 1.25}}) {
        PlaylistItem item = plainItem();
        TrackLabel::writeSpeed(item, c.written);
        EXPECT_EQ(item.speed, c.stored) << c.written;
    }
    PlaylistItem item = plainItem();
    // The S-curve is the default: an item without a shape reads as S-curve, and writing S-curve
    // empties the field again.
    EXPECT_EQ(TrackLabel::shapeValue(item), FadeShape::sCurve);
    TrackLabel::writeShape(item, FadeShape::equalPower);
    EXPECT_EQ(item.fadeShape, FadeShape::equalPower);
    TrackLabel::writeShape(item, FadeShape::sCurve);
    EXPECT_FALSE(item.fadeShape);
}

TEST(TrackLabelRules, Texts) {
    PlaylistItem item = plainItem();
    EXPECT_EQ(TrackLabel::badgeText(item), "+0.0dB");
    EXPECT_EQ(TrackLabel::levelText(item), "+0.0 dB");
    EXPECT_EQ(TrackLabel::gainValue(item), 0);
    item.gainDB = 1.5;
    EXPECT_EQ(TrackLabel::badgeText(item), "+1.5dB");
    item.gainDB = -3;
    EXPECT_EQ(TrackLabel::levelText(item), "-3.0 dB");
    // The text is limited to 2.00× while the value is returned as stored, so a speed out of range
    // is not changed by showing it.
    item.speed = 3;
    EXPECT_EQ(TrackLabel::speedText(item), "2.00×");
    EXPECT_EQ(TrackLabel::speedValue(item), 3);

    struct Case {
        std::optional<double> fadeIn, fadeOut, speed;
        QString details;
    };
    // Fades and length are shown in seconds as heard, file seconds divided by speed. At 1.25, a
    // fade-in of 1.5 s lasts 1.20 s and 180 s last 144 s, or 2:24.0. The fade-out is a point in
    // the file: from 170 to the end at 180 is 10 s, which at speed 0.5 takes 20 s. A fade of zero
    // length gets no text.
    const Case cases[] = {
        {1.5, std::nullopt, 1.25, "fade-in 1.20 s\nduur 2:24.0"},
        {0, std::nullopt, std::nullopt, "duur 3:00.0"},
        {std::nullopt, 175, std::nullopt, "fade-out 5.00 s\nduur 3:00.0"},
        {std::nullopt, 180, std::nullopt, "duur 3:00.0"}, // at the end: no fade-out
        {2, 170, 0.5, "fade-in 4.00 s\nfade-out 20.00 s\nduur 6:00.0"},
    };
    for (const Case& c : cases) {
        PlaylistItem faded = plainItem();
        faded.fadeIn = c.fadeIn;
        faded.fadeOut = c.fadeOut;
        faded.speed = c.speed;
        EXPECT_EQ(TrackLabel::details(faded), c.details);
    }
    EXPECT_EQ(TrackLabel::loudnessText(std::nullopt), "Luidheid: niet gemeten");
    EXPECT_EQ(TrackLabel::loudnessText(Loudness::Result{-14.2, -1}), "Gemeten -14,2 LUFS");
}

TEST(TrackLabelRules, PeakNormalisationPutsThePeakAtMinusOne) {
    struct Case {
        float peak;
        std::optional<double> gain;
    };
    // The gain is −1 dB minus the peak in dB, rounded to tenths and at most 12. A peak of 0.5 is
    // −6.02 dB and gives 5.0; 0.001 is −60 dB and would need 59, so it stops at 12; 0.89 needs
    // about 0.01, which rounds to neutral and is stored as none.
    for (const Case& c : {Case{1.0f, -1}, Case{0.5f, 5.0}, Case{0.001f, 12}, Case{0.89f, std::nullopt},
                          Case{0.00005f, 3}}) { // silence keeps the level it had
        PlaylistItem item = plainItem();
        item.gainDB = 3;
        TrackLabel::normalizeToPeak(item, constantWave(c.peak));
        EXPECT_EQ(item.gainDB, c.gain) << c.peak;
    }
    PlaylistItem item = plainItem();
    item.gainDB = 3;
    TrackLabel::normalizeToPeak(item, constantWave(0.5f, 200, 0)); // no peaks at all
    EXPECT_EQ(item.gainDB, 3);

    // Only the peak between cue-in and end counts.
    WaveformData wave = constantWave(0.25f);
    // Bucket 0 covers the first 0.1 s, before the cue-in at 10. If it counted, the gain would be
    // −1; without it the peak is 0.25, or −12.04 dB, and the gain 11.0.
    wave.peaks[0] = 1.0f;
    item.cueIn = 10;
    TrackLabel::normalizeToPeak(item, wave);
    EXPECT_EQ(item.gainDB, 11.0);
}

TEST(TrackLabelRules, LoudnessNormalisationToTheTarget) {
    Settings::setNumber(Loudness::targetKey, -10);
    struct Case {
        bool preventClipping;
        double lufs, peak;
        std::optional<double> gain;
    };
    // The gain is target minus loudness: −10 + 14.2 = 4.2. With clipping prevented it is also at
    // most −1 minus the peak, here −1 + 0.5 = −0.5, and the lower of the two counts. A loudness of
    // −50 asks for 40 and gets the maximum of 12; −10.02 asks for 0.02, which rounds to none.
    for (const Case& c : {Case{true, -14.2, -0.5, -0.5}, Case{false, -14.2, -0.5, 4.2}, Case{true, 5, -0.5, -15},
                          Case{false, -50, -30, 12}, Case{true, -10.02, -3, std::nullopt}}) {
        Settings::setFlag(Loudness::preventClippingKey, c.preventClipping);
        PlaylistItem item = plainItem();
        TrackLabel::applyLoudness(item, {c.lufs, c.peak});
        EXPECT_EQ(item.gainDB, c.gain) << c.lufs;
    }
    // Both keys are removed so that later tests meet the defaults.
    Settings::remove(Loudness::targetKey);
    Settings::remove(Loudness::preventClippingKey);
}

// MARK: the header on real files

class TrackLabelTest : public LibraryViewFixture {
protected:
    void SetUp() override {
        LibraryViewFixture::SetUp();
        DecoderFrameSource::install(); // the measures read files through the decoder
    }
    // A stereo file in the case's folder: a 1 kHz sine at 0.5, or digital silence.
    PlaylistItem file(const QString& name, double seconds, float amplitude) {
        const QString path = pathOf(name + ".wav");
        // The callback returns a left and a right sample for frame n; both channels get the same
        // value. The number of frames is rounded, so a fractional length works too.
        writeWav(path, 48000, std::llround(seconds * 48000), [amplitude](int64_t n) {
            const float s = amplitude * float(std::sin(2 * std::numbers::pi * 1000 * double(n) / 48000));
            return std::pair{s, s};
        });
        PlaylistItem made(QUrl::fromLocalFile(path), name, "Artiest", seconds);
        store({path, name, "Artiest", seconds});
        return made;
    }
    std::unique_ptr<TrackLabel> header(PlaylistItem& item, std::optional<QString> title = std::nullopt) {
        // The getter and setter hold a reference to the caller's item, so that item must outlive
        // the header. The tests declare the item first, which makes it the last to be destroyed.
        auto made = std::make_unique<TrackLabel>(ItemBinding{[&item] { return item; },
                                                             [&item](const PlaylistItem& changed) { item = changed; }},
                                                 std::nullopt, QColor(Qt::cyan), title);
        made->resize(260, 230);
        made->show();
        return made;
    }
    // Blocks until the cache has its answer, so the caller gets a finished result and needs no
    // event loop.
    static std::optional<WaveformData> waveOf(const PlaylistItem& item) {
        auto future = WaveformCache::shared().waveform(item.url);
        future.waitForFinished();
        return future.result();
    }
    static void measure(TrackLabel& label) {
        // The button must be disabled and relabelled as soon as click() returns, which keeps a
        // second measurement from being started during the first. The end is awaited in the event
        // loop, since the result comes back later.
        label.loudnessButton()->click();
        EXPECT_TRUE(label.measuring());
        EXPECT_FALSE(label.loudnessButton()->isEnabled());
        EXPECT_EQ(label.loudnessButton()->text(), "Meten…");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !label.measuring(); }, 20000));
        EXPECT_EQ(label.loudnessButton()->text(), "LUFS");
    }
};

TEST_F(TrackLabelTest, ControlsWriteThroughTheBinding) {
    PlaylistItem item = file("sinus", 3, 0.5f);
    item.speed = 3;
    auto label = header(item, "B");
    EXPECT_EQ(label->nowLabel()->text(), "VOLGEND");
    EXPECT_EQ(label->laneTitle()->text(), "B");
    EXPECT_EQ(label->speedValueLabel()->text(), "2.00×");
    EXPECT_EQ(label->levelSlider()->value(), 0);

    // The level slider counts hundredths of a dB. The item gets the rounded 0.5, and the labels
    // show that stored value, not the 0.25 of the slider.
    label->levelSlider()->setValue(25); // 0.25 dB
    EXPECT_EQ(item.gainDB, 0.5);
    EXPECT_EQ(label->levelValue()->text(), "+0.5 dB");
    EXPECT_EQ(label->badgeLabel()->text(), "+0.5dB");
    // The speed slider counts ten-thousandths: 9260 is 0.926, stored as 0.93.
    label->speedSlider()->setValue(9260); // 0.926×
    EXPECT_EQ(item.speed, 0.93);
    // A double click on a value resets it: the field becomes empty, not 0.
    QTest::mouseDClick(label->levelValue(), Qt::LeftButton);
    EXPECT_FALSE(item.gainDB);
    QTest::mouseDClick(label->speedValueLabel(), Qt::LeftButton);
    EXPECT_FALSE(item.speed);
    label->shapePicker()->setCurrentIndex(1);
    // Qt sends activated for a choice by the user, not for setCurrentIndex, so the signal is
    // emitted by hand.
    emit label->shapePicker()->activated(1);
    EXPECT_EQ(item.fadeShape, FadeShape::linear);

    // Peak normalisation needs the waveform.
    EXPECT_FALSE(label->normalizeButton()->isEnabled());
    label->setWave(waveOf(item));
    ASSERT_TRUE(label->normalizeButton()->isEnabled());
    label->normalizeButton()->click();
    // The sine peaks at 0.5, −6.02 dB, so reaching −1 dB takes 5.02, rounded to 5.0.
    EXPECT_EQ(item.gainDB, 5.0);

    auto untitled = header(item);
    EXPECT_EQ(untitled->nowLabel()->text(), "NU");
    EXPECT_EQ(untitled->laneTitle()->text(), "1");

    // The tool tip names the target's own default.
    EXPECT_EQ(label->loudnessButton()->toolTip(),
              "Meet de luidheid tussen S en E en zet het niveau op de doelwaarde "
              "(Instellingen → Playout, standaard −10 LUFS)");
    // The existing header must change its text at once, without being rebuilt.
    AppLanguage::shared().set("en");
    EXPECT_EQ(label->loudnessButton()->toolTip(), "Measure the loudness between S and E and set the level to "
                                                  "the target (Settings → Playout, default −10 LUFS)");
    // The language object is shared, and the other texts expected here are Dutch.
    AppLanguage::shared().set("nl");
}

TEST_F(TrackLabelTest, AMeasuredLoudnessSetsTheLevelAndStoresOnlyTheLoudness) {
    Settings::setNumber(Loudness::targetKey, -10);
    // With the key absent the default applies, and the expected gain below shows that the default
    // does limit the peak.
    Settings::remove(Loudness::preventClippingKey);
    PlaylistItem item = file("sinus", 4, 0.5f);
    auto label = header(item);
    EXPECT_EQ(label->loudnessLabel()->text(), "Luidheid: niet gemeten");
    measure(*label);
    ASSERT_TRUE(label->measured());
    const Loudness::Result measured = *label->measured();
    // Half of full scale is 20 × log10(0.5) = −6.02 dB.
    EXPECT_NEAR(measured.peakDB, -6.02, 0.05);
    // The gain of the target, limited so that the peak stays at −1 dBFS.
    EXPECT_EQ(item.gainDB, TrackLabel::storedGain(std::min(-10 - measured.lufs, -1 - measured.peakDB)));
    EXPECT_EQ(label->loudnessLabel()->text(),
              "Gemeten " + QString::number(measured.lufs, 'f', 1).replace('.', ',') + " LUFS");
    // Database writes are finished in the background; a query before this point could still find
    // the old row.
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_NEAR(value("SELECT loudness FROM tracks WHERE path = '" + item.url.toLocalFile() + "'").toDouble(),
                measured.lufs, 1e-9);
    // The level belongs to the playlist item: the measurement stores the loudness with the track
    // but leaves its gain empty.
    EXPECT_EQ(value("SELECT gain_db FROM tracks WHERE path = '" + item.url.toLocalFile() + "'"), "<null>");
    Settings::remove(Loudness::targetKey);
}

TEST_F(TrackLabelTest, SilenceMeasuresNothingAndChangesNothing) {
    PlaylistItem item = file("stilte", 3, 0.0f);
    item.gainDB = 2;
    auto label = header(item);
    // The button comes back to rest although silence yields no loudness, and the gain of 2 dB
    // stays as it was.
    measure(*label);
    EXPECT_FALSE(label->measured());
    EXPECT_EQ(item.gainDB, 2);
    EXPECT_EQ(label->loudnessLabel()->text(), "Luidheid: niet gemeten");
    // Waiting matters for an absent value too: a write still under way would be missed by the
    // query.
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT loudness FROM tracks WHERE path = '" + item.url.toLocalFile() + "'"), "<null>");

    label->setWave(waveOf(item));
    label->normalizeButton()->click();
    EXPECT_EQ(item.gainDB, 2);
}

} // namespace
