// The voice-track recorder window on a JACK dummy server: a stand-in microphone card
// playing a 1 kHz sine at half scale, the real recorder writing into the test's music
// folder, a station with generated files, keys as the window receives them.
#include "Audio/JackTestClient.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"
#include "Views/Editor/LevelBar.h"
#include "Views/Editor/VoiceTrackInputRow.h"
#include "Views/Editor/VoiceTrackItemBox.h"
#include "Views/Editor/VoiceTrackView.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Windows/AuxWindows.h"
#include "support/JackServer.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <sndfile.h>

using namespace vorn;
using namespace vorn::test;
using Status = PlaylistItem::Status;
using Phase = VoiceTrackView::Phase;

namespace {

// The name is both the JACK client's name and the stored device setting; the recorder finds the
// card by it.
const QString cardName = QStringLiteral("vorn-test-voice-card");

// Two capture channels, each a 1 kHz sine at 0.5.
class SineCard {
public:
    // The ports are JACK outputs because a capture device delivers sound to other clients. The
    // process callback has to be set before activation, as JACK does not accept a new one on an
    // active client.
    SineCard() : client(cardName) {
        for (int i = 1; i <= 2; ++i) client.addPort("capture_" + std::to_string(i), JackPortIsOutput, true);
        jack_set_process_callback(client.jack, play, this);
        client.activate();
    }

private:
    // JACK takes a plain C function, so the object comes back through arg. This runs on JACK's own
    // thread.
    static int play(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<SineCard*>(arg);
        for (jack_port_t* port : self->client.ports) {
            auto* out = static_cast<float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                out[i] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(self->position + i) / 48000));
        }
        // Moved on only after all ports are filled, so both channels carry the same wave and it
        // continues without a jump into the next block.
        self->position += frames;
        return 0;
    }
    JackTestClient client;
    uint64_t position = 0;
};

class VoiceTrackViewTest : public ::testing::Test {
protected:
    // The order matters: the settings are cleared before the test's own device is stored, and the
    // card exists before a window looks for it. P and X count as played, which leaves Y as the
    // next item for a window opened after P. A failed ASSERT here skips the test body.
    void SetUp() override {
        ASSERT_TRUE(JackServer::shared().running());
        clearStationSettings();
        AppLanguage::shared().set("nl");
        // Removed so that the window starts from its defaults: ten seconds of preroll and the
        // first channel.
        for (const char* key : {"vt.preroll", "vt.channel"}) Settings::remove(QString::fromLatin1(key));
        Settings::setText("vt.device", cardName);
        card = std::make_unique<SineCard>();
        rig = std::make_unique<StationRig>();
        Station& s = *rig->station;
        p = rig->item("P", 12);
        p->status = Status::played;
        x = rig->item("X", 5);
        x->status = Status::played;
        y = rig->item("Y", 8);
        // Three and a half seconds, to show that the intro text cuts off to "3 s".
        y->introEnd = 3.5;
        s.setPlaylist({*p, *x, *y});
    }
    // The view holds a reference to the rig's station, so it has to go first. The card goes last,
    // after everything that may listen to it. Resetting an empty pointer does nothing, so this
    // also holds after a SetUp that failed halfway.
    void TearDown() override {
        view.reset();
        rig.reset();
        card.reset();
    }

    VoiceTrackView& open(const QUuid& afterID) {
        // The close callback only counts. The view therefore stays alive after it asks to be
        // closed and can still be inspected.
        view = std::make_unique<VoiceTrackView>(*rig->station, afterID, [this] { ++closed; });
        view->resize(680, 480);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Monitoring starts some time after the window opens, so it is waited for. A function that
        // returns a value cannot use ASSERT, so a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([] { return VoiceRecorder::shared().monitoring(); }, 10000))
            << VoiceRecorder::shared().status().toStdString();
        return *view;
    }
    // A key as the window gets it from the system; what the window does not take goes on
    // to its focused widget.
    bool press(int key, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                        autoRepeat);
        QCoreApplication::sendEvent(view->windowHandle(), &event);
        return event.isAccepted();
    }
    // Waits (rendering the station meanwhile) until the running take is that long.
    bool takeReaches(double seconds) {
        return rig->renderUntil([&] { return VoiceRecorder::shared().seconds() >= seconds; }, 60);
    }
    // The home trash of a freedesktop system, where a file keeps its name as long as no file of
    // that name is there already.
    static QString trashed(const QString& path) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" +
               QFileInfo(path).fileName();
    }

    std::unique_ptr<SineCard> card;
    std::unique_ptr<StationRig> rig;
    std::unique_ptr<VoiceTrackView> view;
    // Filled in SetUp, because the rig that makes the items does not exist before. The playlist
    // receives copies, so the tests recognise items by id.
    std::optional<PlaylistItem> p, x, y;
    int closed = 0;
};

} // namespace

// One complete take from outro to placement. The chain is outro, recording, next item, stop, then
// Return; each step is reached only after the deck or the take has got far enough to make its
// numbers predictable.
TEST_F(VoiceTrackViewTest, FourSpacesAndReturnPlaceTheTakeAfterThePreviousItem) {
    Station& s = *rig->station;
    VoiceTrackView& v = open(p->id);
    EXPECT_EQ(v.previousBox()->titleText(), "P");
    EXPECT_EQ(v.nextBox()->titleText(), "Y"); // X has played
    EXPECT_EQ(v.nextBox()->introText(), "Intro 3 s");
    EXPECT_EQ(v.previousBox()->introText(), "");
    EXPECT_FALSE(v.takeBox()->isVisible());

    EXPECT_TRUE(press(Qt::Key_Space));
    EXPECT_EQ(v.phase(), Phase::outro);
    ASSERT_TRUE(rig->renderUntil([&] { return s.preview().state() == DeckPlayer::State::playing; }, 5));
    EXPECT_NEAR(s.preview().livePosition(), 2.0, 0.2); // ten seconds before the end of twelve
    EXPECT_TRUE(press(Qt::Key_Space, true)); // held: nothing more
    EXPECT_EQ(v.phase(), Phase::outro);
    // Half a second more of outro moves the deck from about 2.0 to 2.5, the position that outroAt
    // must note when the recording starts.
    rig->render(0.5);

    EXPECT_TRUE(press(Qt::Key_Space));
    ASSERT_EQ(v.phase(), Phase::recording) << v.message().value_or("").toStdString();
    ASSERT_TRUE(v.outroAt());
    EXPECT_NEAR(*v.outroAt(), 2.5, 0.2);
    // The device and channel cannot be changed under a running take.
    EXPECT_FALSE(v.inputRow()->isEnabled());
    EXPECT_TRUE(v.secondsLabel()->isVisible());
    // If repeats counted, the first would note the next point and the second would stop the take.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(press(Qt::Key_Space, true)); // a held bar starts nothing
    EXPECT_FALSE(v.nextAt());
    ASSERT_TRUE(takeReaches(0.5));

    EXPECT_TRUE(press(Qt::Key_Space));
    ASSERT_TRUE(v.nextAt());
    // nextAt is counted in the take's own seconds. The take had reached half a second before the
    // key came, so it cannot be less.
    EXPECT_GE(*v.nextAt(), 0.5);
    EXPECT_EQ(v.phase(), Phase::recording);
    ASSERT_TRUE(rig->renderUntil([&] { return s.previewNext().state() == DeckPlayer::State::playing; }, 5));
    EXPECT_EQ(s.previewNext().item()->id, y->id);
    // The take runs on past the next point, so that nextAt lies inside it when it is placed.
    ASSERT_TRUE(takeReaches(*v.nextAt() + 0.5));

    EXPECT_TRUE(press(Qt::Key_Space));
    ASSERT_EQ(v.phase(), Phase::done);
    ASSERT_TRUE(v.result());
    // Stopping the take also silences both preview decks.
    EXPECT_NE(s.preview().state(), DeckPlayer::State::playing);
    EXPECT_NE(s.previewNext().state(), DeckPlayer::State::playing);
    EXPECT_TRUE(v.takeBox()->isVisible());
    EXPECT_FALSE(press(Qt::Key_Space)); // a fifth space is the window's own business
    EXPECT_EQ(v.phase(), Phase::done);
    ASSERT_TRUE(v.result());
    const QString path = v.result()->path;
    EXPECT_EQ(QFileInfo(path).dir().path(), VoiceRecorder::folder());
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith(" VT P - Y.wav")) << path.toStdString();
    // libsndfile wants the format field to be zero when a file is opened for reading; the braces
    // see to that.
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(info.channels, 2);
    // The length the view reports is compared with the frames really in the file, to within ten
    // milliseconds.
    EXPECT_NEAR(double(info.frames) / info.samplerate, v.result()->seconds, 0.01);
    sf_close(file);

    // Kept now, because placing the take puts the view back to idle and clears its result.
    const double outroAt = *v.outroAt(), nextAt = *v.nextAt();
    // Return is the take box's default action; the key goes the way the system sends it.
    v.activateWindow();
    // A default button answers Return only in the active window, so activation is waited for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    QTest::keyClick(v.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(v.result());
    EXPECT_EQ(v.phase(), Phase::idle);
    // The new item does not have to be in the playlist when Return comes back, so the station is
    // given time to settle.
    ASSERT_TRUE(rig->settleUntil([&] { return s.playlist().size() == 4; }, 10000));
    // Index 1 is directly behind P, ahead of X, although X has already played.
    const PlaylistItem& placed = s.playlist()[1];
    EXPECT_EQ(placed.url, QUrl::fromLocalFile(path));
    EXPECT_EQ(placed.artist, "Voice track");
    EXPECT_EQ(placed.title, "VT → Y");
    EXPECT_EQ(placed.voiceTrack, std::optional(true));
    ASSERT_TRUE(placed.startNext);
    // The take's own startNext is where Y comes in, held to the take's length. P's startNext,
    // checked below, is the outro position where the take comes in.
    EXPECT_DOUBLE_EQ(*placed.startNext, std::min(placed.duration, nextAt));
    EXPECT_EQ(s.playlist()[0].startNext, std::optional(outroAt));
    EXPECT_TRUE(logHas(QStringLiteral("Voice track toegevoegd na “P”")));
}

// Three ways out of a take: Escape while it records trashes the file, Escape when it is done
// leaves it alone, and the again button trashes it after all.
TEST_F(VoiceTrackViewTest, EscapeThrowsARunningTakeAwayAndKeepsAFinishedOne) {
    Station& s = *rig->station;
    VoiceTrackView& v = open(p->id);
    EXPECT_TRUE(press(Qt::Key_Space));
    ASSERT_TRUE(rig->renderUntil([&] { return s.preview().state() == DeckPlayer::State::playing; }, 5));
    EXPECT_TRUE(press(Qt::Key_Space));
    ASSERT_EQ(v.phase(), Phase::recording);
    ASSERT_TRUE(takeReaches(0.3));
    // Read before Escape, while the file is still in the folder. With no .wav there, value(0)
    // gives an empty name and the path is the folder itself, so the check that it no longer exists
    // fails.
    const QString running = VoiceRecorder::folder() + "/" + QDir(VoiceRecorder::folder()).entryList({"*.wav"}).value(0);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(v.phase(), Phase::idle);
    EXPECT_FALSE(v.result());
    EXPECT_FALSE(v.takeBox()->isVisible());
    EXPECT_FALSE(VoiceRecorder::shared().recording());
    EXPECT_NE(s.preview().state(), DeckPlayer::State::playing);
    // Both checks are needed: the file must leave the music folder, and it must be moved to the
    // trash instead of erased.
    EXPECT_FALSE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(trashed(running))) << trashed(running).toStdString();

    // A take that is done stays through Escape. The stop button had the focus; the take
    // box's buttons do not get it, so a further space throws nothing away.
    v.startOutro();
    v.startRecording();
    ASSERT_EQ(v.phase(), Phase::recording);
    ASSERT_TRUE(takeReaches(0.2));
    // A focused button would normally react to space itself. The two presses below must still run
    // the window's steps, one at a time.
    v.stepButton(4)->setFocus();
    ASSERT_TRUE(v.stepButton(4)->hasFocus());
    EXPECT_TRUE(press(Qt::Key_Space)); // no next point yet: the next item starts
    EXPECT_TRUE(press(Qt::Key_Space));
    ASSERT_EQ(v.phase(), Phase::done);
    // The last space passes through to the focused widget, so focus on one of these buttons would
    // turn it into a click.
    for (QPushButton* button : {v.againButton(), v.cancelButton(), v.saveButton()}) EXPECT_FALSE(button->hasFocus());
    EXPECT_FALSE(press(Qt::Key_Space));
    // Escape is consumed here but changes nothing: phase, result and file all stay.
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(v.phase(), Phase::done);
    ASSERT_TRUE(v.result());
    EXPECT_TRUE(v.takeBox()->isVisible());
    const QString kept = v.result()->path;
    EXPECT_TRUE(QFileInfo::exists(kept));

    // The keys named as the other shortcut texts name them.
    const auto keysHint = [&v](const QString& start) {
        for (const QLabel* label : v.findChildren<QLabel*>())
            if (label->text().startsWith(start)) return label->text().section(QStringLiteral(". "), 0, 0);
        return QString();
    };
    EXPECT_EQ(keysHint("Toetsen:"), "Toetsen: spatie = volgende stap · Esc = afbreken");

    // "Opnieuw" throws it away too, and a language switch keeps the window as it is.
    AppLanguage::shared().set("en");
    EXPECT_EQ(v.againButton()->text(), "Again");
    EXPECT_EQ(v.previousBox()->labelText(), "Previous (outro)");
    EXPECT_EQ(keysHint("Keys:"), "Keys: space = next step · Esc = abort");
    EXPECT_TRUE(v.result());
    AppLanguage::shared().set("nl");
    v.againButton()->click();
    EXPECT_EQ(v.phase(), Phase::idle);
    EXPECT_TRUE(QFileInfo::exists(trashed(kept)));
}

// Two losses while the window is open: the next item's file disappears, and later the previous
// item leaves the playlist.
TEST_F(VoiceTrackViewTest, AGonePreviousItemAndAMissingNextFile) {
    Station& s = *rig->station;
    VoiceTrackView& v = open(p->id);
    // Removed after the window is open. Y is still in the playlist and shown as next, so the loss
    // only comes out when startNext tries to load it.
    QFile::remove(y->url.toLocalFile());
    v.startOutro();
    ASSERT_TRUE(rig->renderUntil([&] { return s.preview().state() == DeckPlayer::State::playing; }, 5));
    v.startRecording();
    ASSERT_EQ(v.phase(), Phase::recording);
    v.startNext();
    EXPECT_EQ(v.message(), "Volgend nummer niet te laden");
    EXPECT_TRUE(v.messageLabel()->isVisible());
    // The next point is noted even though nothing plays: the moment belongs to the take and stays
    // useful for placing it.
    EXPECT_TRUE(v.nextAt());
    EXPECT_EQ(v.phase(), Phase::recording); // the take goes on
    v.stop();
    ASSERT_EQ(v.phase(), Phase::done);
    v.discard();

    s.setPlaylist({*x, *y});
    ASSERT_TRUE(rig->settleUntil([&] { return v.previousBox()->titleText() == "—"; }));
    // Y is still waiting, but the next item is looked up from the previous one. With P gone there
    // is no next item either.
    EXPECT_EQ(v.nextBox()->titleText(), "—");
    EXPECT_EQ(v.nextBox()->artistText(), "");
    v.againButton()->click();
    // Whether the key is accepted is left open; this fails only if an accepted space also leaves
    // idle. The press is the left operand, so it is always carried out.
    EXPECT_FALSE(press(Qt::Key_Space) && v.phase() != Phase::idle);
    EXPECT_EQ(v.phase(), Phase::idle);
}

// The stored values are set before the window opens, because they are checked as it first shows
// them. Text that is no number falls back to the default, channel 1 and preroll 10, while the
// number -50 is held to the lower limit of -30.
TEST_F(VoiceTrackViewTest, TheInputRowChoosesTheDeviceAndChannelAndShowsTheLevel) {
    Settings::remove("vt.device");
    Settings::setText("vt.channel", "abc");
    Settings::setText("vt.preroll", "veel");
    Settings::setText("vt.duckDB", "-50");
    VoiceTrackView& v = open(p->id);
    QComboBox* picker = v.inputRow()->devicePicker();
    QStringList names;
    for (int i = 0; i < picker->count(); ++i) names << picker->itemText(i);
    ASSERT_TRUE(names.contains(cardName)) << names.join(", ").toStdString();
    EXPECT_EQ(picker->currentIndex(), 0); // nothing stored: the first device
    EXPECT_EQ(v.inputRow()->channelStepper()->text(), "Kanaal 1");
    EXPECT_EQ(v.prerollStepper()->value(), 10);
    EXPECT_EQ(v.duckStepper()->value(), -30);
    EXPECT_EQ(v.duckStepper()->text(), "Muziek onder de stem -30 dB");

    // The first device need not be the test's card, so it is chosen by name. The choice is stored
    // at once and the recorder then moves to it.
    picker->setCurrentIndex(int(names.indexOf(cardName)));
    EXPECT_EQ(Settings::text("vt.device"), cardName);
    ASSERT_TRUE(QTest::qWaitFor([] { return VoiceRecorder::shared().monitoring(); }, 10000));
    EXPECT_EQ(VoiceRecorder::shared().status(), cardName + " · kanaal 1");
    // The half-scale sine: about -6 dBFS, in the amber zone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(v.inputRow()->levelBar()->db() + 6.02) < 0.5; }, 10000))
        << v.inputRow()->levelBar()->db();

    v.inputRow()->channelStepper()->stepUp();
    // The setting counts channels from 0 and the text from 1, so one step up stores 1 and shows
    // "Kanaal 2".
    EXPECT_EQ(Settings::integer("vt.channel"), 1);
    EXPECT_EQ(v.inputRow()->channelStepper()->text(), "Kanaal 2");
    ASSERT_TRUE(QTest::qWaitFor([] { return VoiceRecorder::shared().status() == cardName + " · kanaal 2"; }, 10000));
    v.duckStepper()->stepUp();
    EXPECT_EQ(Settings::number("vt.duckDB"), -29);

    // A stored device that is not there shows no choice.
    Settings::setText("vt.device", "vorn-test-weg");
    // The old window is destroyed first, so that the new one reads the changed setting from the
    // start.
    view.reset();
    VoiceTrackView& again = open(p->id);
    // -1 is the combo box's index for no selection. open() still expects monitoring to come on,
    // even though the stored device is absent.
    EXPECT_EQ(again.inputRow()->devicePicker()->currentIndex(), -1);
}

// The window for another item replaces the open one, which goes a moment later: the
// input the new one listens on stays on.
TEST_F(VoiceTrackViewTest, ARecorderForAnotherItemKeepsListening) {
    // A copy of the current contents with only the voice-track entry replaced, so the other
    // windows keep their makers.
    AuxWindows::Contents contents = AuxWindows::shared().contents();
    contents.voiceTrack = [this](const QUuid& afterID, const AuxClose& close) {
        return new VoiceTrackView(*rig->station, afterID, close);
    };
    AuxWindows::shared().setContents(contents);
    AuxWindows::shared().openVoiceTrack(p->id);
    ASSERT_TRUE(QTest::qWaitFor([] { return VoiceRecorder::shared().monitoring(); }, 10000));
    AuxWindows::shared().openVoiceTrack(x->id);
    const QString key = "voicetrack-" + AuxWindows::editorKey(x->id);
    ASSERT_NE(AuxWindows::shared().window(key), nullptr);
    // The first window is no longer found under its key as soon as the second opens, even though
    // the widget itself may still be waiting for deletion.
    QPointer<QWidget> first = AuxWindows::shared().window("voicetrack-" + AuxWindows::editorKey(p->id));
    EXPECT_FALSE(first);
    QCoreApplication::processEvents();
    // processEvents() alone does not carry out deleteLater(), so the deferred deletes are sent by
    // hand. Only then does the old view's destructor run, the moment at which it could switch off
    // the shared recorder's input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(VoiceRecorder::shared().monitoring());
    // This window is not held in the fixture's view, so TearDown does not remove it. It is closed
    // here, while the station still exists, and with no recorder window left the input must go
    // off.
    AuxWindows::shared().window(key)->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return !VoiceRecorder::shared().monitoring(); }, 5000));
}
