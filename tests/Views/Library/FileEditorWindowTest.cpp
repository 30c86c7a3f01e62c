// The audio editor for a single file on an offline station, the real track database,
// the real library and files made in the test: stored markers, saving into every
// playlist entry of the file, and the files it cannot open.
#include "Library/PlaylistItemFactory.h"
#include "Playout/StationTestRig.h"
#include "Views/Editor/EditorView.h"
#include "Views/Library/FileEditorWindow.h"
#include "Views/Library/LibraryViewFixture.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Drives one editor window over a real station rig and checks what a save, a cancel or a failed
// open leaves in the database and the playlist. open() builds and shows the window, and settled()
// then runs the event loop until there is an editor or a failure. The close action handed to the
// window counts the closing, announces the library reload and destroys the window. After a click
// on save or cancel the reference from open() therefore dangles, and a test may only look at
// closes, the database and the playlist.
class FileEditorWindowTest : public LibraryViewFixture {
protected:
    void SetUp() override {
        LibraryViewFixture::SetUp();
        clearStationSettings();
        rig = std::make_unique<StationRig>();
    }
    void TearDown() override {
        // The window was given a reference to the rig's station, so it has to go before the rig
        // does.
        window.reset();
        rig.reset();
        LibraryViewFixture::TearDown();
    }

    FileEditorWindow& open(const QUrl& url) {
        window = std::make_unique<FileEditorWindow>(*rig->station, url, [this] {
            ++closes;
            // Called inside the close action, so the expectation stands before click() returns and
            // the test reaches published().
            expectPublication();
            window.reset(); // as the window manager releases the content
        });
        window->resize(1240, 860);
        window->show();
        return *window;
    }
    bool settled() {
        // Stops on either outcome, so a caller still has to check which one it got. With the
        // window already closed the condition stays false and the wait runs its full ten seconds.
        return QTest::qWaitFor([this] { return window && (window->editor() || window->failed()); }, 10000);
    }

    std::unique_ptr<StationRig> rig;
    std::unique_ptr<FileEditorWindow> window;
    int closes = 0;
};

} // namespace

TEST_F(FileEditorWindowTest, OpensWithTheStoredMarkersAndSavesIntoEveryEntryOfTheFile) {
    PlaylistItem song = rig->item("lied", 4);
    song.cueIn = 0.5;
    song.cueOut = 3.5;
    TrackDatabase::shared().saveEdited(song);
    // The window reads the stored markers from the database, so the write has to be finished
    // before it opens.
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    // In the playlist as a voice track (a take the factory registered) and as a song.
    PlaylistItem take = song;
    // Both entries share the file but not the id, so a save that matched on id would miss them.
    // The take also gets its own title, artist and startNext, to show whether a save overwrites
    // them.
    take.id = QUuid::createUuid();
    take.voiceTrack = true;
    take.title = "VT → volgende";
    take.artist = "Voice track";
    take.startNext = 2.0;
    PlaylistItem again = song;
    again.id = QUuid::createUuid();
    rig->station->setPlaylist({take, again});

    FileEditorWindow& w = open(song.url);
    // Checked before settled() lets the event loop run, while the file is still being opened.
    EXPECT_TRUE(w.progress());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(w.editor());
    EXPECT_FALSE(w.progress());
    EXPECT_EQ(w.editor()->mode(), EditorView::Mode::track);
    EXPECT_EQ(w.editor()->item().cueIn, 0.5);
    EXPECT_EQ(w.editor()->item().cueOut, std::optional(3.5));
    EXPECT_NE(w.editor()->item().id, take.id); // a fresh item, not in the playlist

    PlaylistItem edited = w.editor()->item();
    edited.cueIn = 1.0;
    w.editor()->setItem(edited);
    // The click runs the close action before it returns, so w is gone from here on.
    w.editor()->saveButton()->click();
    EXPECT_EQ(closes, 1);
    published(); // the library reloaded
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT edited FROM tracks WHERE path = '" + song.url.toLocalFile() + "'"), "1");
    // This value proves the new save: the marker stored at the start of the test was 0.5.
    EXPECT_EQ(value("SELECT cue_in FROM tracks WHERE path = '" + song.url.toLocalFile() + "'"), "1.0");
    const auto& items = rig->station->playlist();
    ASSERT_EQ(items.size(), 2);
    // The new cue-in reaches both entries, while the take keeps the fields that make it a voice
    // track.
    EXPECT_EQ(items[0].cueIn, 1.0);
    EXPECT_EQ(items[0].voiceTrack, std::optional(true));
    EXPECT_EQ(items[0].title, "VT → volgende");
    EXPECT_EQ(items[0].artist, "Voice track");
    EXPECT_EQ(items[0].startNext, std::optional(2.0));
    EXPECT_EQ(items[1].cueIn, 1.0);
    EXPECT_EQ(items[1].title, "lied");
}

TEST_F(FileEditorWindowTest, CancelStoresNothingAndTheLibraryStillReloads) {
    PlaylistItem song = rig->item("lied", 2);
    FileEditorWindow& w = open(song.url);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(w.editor());
    PlaylistItem edited = w.editor()->item();
    edited.cueIn = 1.0;
    w.editor()->setItem(edited);
    w.editor()->cancelButton()->click();
    EXPECT_EQ(closes, 1);
    // Cancel runs the same close action as save, so a reload is awaited here as well.
    published();
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT edited FROM tracks WHERE path = '" + song.url.toLocalFile() + "'"), "0");
}

TEST_F(FileEditorWindowTest, AFileItCannotOpenSaysSoAndStoresNothing) {
    const QString gone = rig->file("weg", 1);
    QFile::remove(gone);
    const QString fifo = FreshStationCase::folder() + "/pijp.wav";
    // Opening a pipe for reading normally blocks until something writes to it, so a plain open
    // would hang here. Mode 0644 keeps permissions from being the reason for the failure.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = FreshStationCase::folder() + "/map.wav";
    QDir().mkpath(folder);
    const QString text = FreshStationCase::folder() + "/tekst.wav";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("geen geluid, alleen tekst\n");
    file.close();
    // Taken before the loop, to show afterwards that none of the four failures added a log line.
    const qsizetype logLines = AppLog::shared().lines().size();
    for (const QString& path : {gone, fifo, folder, text}) {
        FileEditorWindow& w = open(QUrl::fromLocalFile(path));
        EXPECT_TRUE(w.progress()) << path.toStdString();
        ASSERT_TRUE(settled()) << path.toStdString();
        EXPECT_TRUE(w.failed()) << path.toStdString();
        ASSERT_TRUE(w.failureText());
        EXPECT_EQ(w.failureText()->text(), "Bestand kan niet worden geopend.");
        EXPECT_FALSE(w.editor());
        EXPECT_FALSE(w.progress());
        // Destroys this window before the next one is built; the assignment in open() alone would
        // construct the new one first.
        window.reset();
    }
    EXPECT_EQ(AppLog::shared().lines().size(), logLines);
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks"), "0");

    // Without a file: the failure at once; the title's language follows a switch.
    FileEditorWindow& none = open(QUrl());
    // No settled() here: with an empty address the failure must already stand when open() returns.
    EXPECT_TRUE(none.failed());
    EXPECT_FALSE(none.progress());
    AppLanguage::shared().set("en");
    EXPECT_EQ(none.failureText()->text(), "The file cannot be opened.");
    // The language is shared by the whole process, so Dutch is put back for the tests that follow.
    AppLanguage::shared().set("nl");
}
