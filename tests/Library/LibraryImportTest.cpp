#include "Library/Library.h"

#include "Audio/Decks/DecoderFrameSource.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "ImportTestSupport.h"
#include "Library/TrackDatabase.h"
#include "TrackDatabaseTestSupport.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QSignalSpy>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

class LibraryImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl"); // the texts as shown, the forms of a count included
        DecoderFrameSource::install();
        TrackDatabase::shared();
        QSignalSpy first(&Library::shared(), &Library::tracksChanged);
        ASSERT_TRUE(first.wait(10000));
        root = TestEnvironment::home() + "/Muziek";
        QDir().mkpath(root);
    }
    static QString sql(const QString& query) {
        return sqliteCLI(TrackDatabase::filePath(), query);
    }
    // Copies of one short file under the names given.
    void copies(const QString& folder, int count, const QString& pattern) {
        const QString original = makeFile(root + "/bron.wav", "sine=f=440:d=0.5");
        QDir().mkpath(folder);
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(QFile::copy(original, folder + "/" + pattern.arg(i, 2, 10, QLatin1Char('0'))));
        QFile::remove(original);
    }
    QString root;
};

} // namespace

// A run over a folder of 25 new files: every tenth file and the last one
// move the progress, the count closes the run, and the text goes 4 s later.
TEST_F(LibraryImportTest, AFolderOfNewFilesShowsProgressThenTheCountThenNothing) {
    Settings::setFlag("autoMeasureBPM", false);
    const QString folder = root + "/Nieuw";
    copies(folder, 25, "Artiest - Nummer %1.wav");
    StatusRecorder recorder;
    Library::shared().importChosen({QUrl::fromLocalFile(folder)});
    EXPECT_TRUE(Library::shared().importing());
    ASSERT_TRUE(waitForClosing("25 nummers verwerkt"));
    QElapsedTimer sinceClosing;
    sinceClosing.start();
    EXPECT_EQ(recorder.texts(), QStringList({"Bestanden zoeken…", "Importeren 10 / 25", "Importeren 20 / 25",
                                             "Importeren 25 / 25", "25 nummers verwerkt"}));
    EXPECT_EQ(recorder.progress, (std::vector<double>{0.4, 0.8, 1.0}));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM tracks WHERE path LIKE '" + folder + "/%' AND artist = 'Artiest'"), "25");
    EXPECT_EQ(sql("SELECT title FROM tracks WHERE path = '" + folder + "/Artiest - Nummer 07.wav'"), "Nummer 07");
    EXPECT_EQ(sql("SELECT path FROM folders"), folder);

    ASSERT_TRUE(QTest::qWaitFor([] { return !Library::shared().importStatus(); }, 10000));
    EXPECT_GE(sinceClosing.elapsed(), 3500);
    ASSERT_TRUE(QTest::qWaitFor([] { return Library::shared().tracks().size() == 25; }, 10000));
    EXPECT_EQ(Library::shared().folders(), QStringList{folder});

    // All known now: no count, and the progress stays where the run set it.
    recorder.statuses.clear();
    recorder.progress.clear();
    Library::shared().rescanFolders();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Library::shared().importing(); }, 30000));
    EXPECT_EQ(recorder.texts(), QStringList({"Bestanden zoeken…", "<geen>"}));
    EXPECT_EQ(recorder.progress, std::vector<double>{0.0});
    EXPECT_EQ(Library::shared().importProgress(), 0.0);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM tracks"), "25");
}

// Two folders and a loose file make one run; only the folders become watched
// folders. What is no regular file, and a link back up the tree, cost no time and
// bring nothing in; a file that cannot be read is counted but not stored.
TEST_F(LibraryImportTest, ChosenFoldersAreWatchedAndWhatCannotBeReadIsPassedOver) {
    Settings::setFlag("autoMeasureBPM", false);
    const QString one = root + "/Een", two = root + "/Twee", looseFolder = root + "/Los";
    makeFile(one + "/a.flac", "sine=f=300:d=0.4");
    makeFile(two + "/diep/b.mp3", "sine=f=500:d=0.4");
    makeFile(looseFolder + "/c.wav", "sine=f=700:d=0.4");
    makeFile(looseFolder + "/niet gekozen.wav", "sine=f=700:d=0.4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(one + "/pijp.wav").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(one, one + "/terug"));
    QFile bad(two + "/kapot.mp3");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4000, 'x'));
    bad.close();

    const auto started = std::chrono::steady_clock::now();
    Library::shared().importChosen({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two),
                                    QUrl::fromLocalFile(looseFolder + "/c.wav"),
                                    QUrl::fromLocalFile(root + "/weg")});
    ASSERT_TRUE(waitForClosing("4 nummers verwerkt"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(sql("SELECT GROUP_CONCAT(path, '|') FROM (SELECT path FROM folders ORDER BY path)"),
              one + "|" + two);
    EXPECT_EQ(sql("SELECT GROUP_CONCAT(filename, '|') FROM (SELECT filename FROM tracks ORDER BY filename)"),
              "a.flac|b.mp3|c.wav");
}

// A request while a run or an analysis is busy is dropped; chosen folders are still
// registered, so the next rescan finds their files.
TEST_F(LibraryImportTest, ARequestWhileBusyIsDroppedButItsFoldersAreKept) {
    Settings::setFlag("autoMeasureBPM", false);
    const QString folder = root + "/Later";
    makeFile(folder + "/x.wav", "sine=f=440:d=0.3");
    Library& library = Library::shared();
    library.setImporting(true); // as a batch analysis would
    StatusRecorder recorder;
    library.importChosen({QUrl::fromLocalFile(folder)});
    QTest::qWait(300);
    EXPECT_TRUE(recorder.statuses.empty());
    EXPECT_EQ(sql("SELECT path FROM folders"), folder);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM tracks"), "0");
    library.setImporting(false);

    QSignalSpy folders(&library, &Library::foldersChanged);
    library.reload();
    ASSERT_TRUE(folders.wait(10000));
    library.rescanFolders();
    ASSERT_TRUE(waitForClosing("1 nummer verwerkt"));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM tracks"), "1");
}

// A rescan asked for while something runs is tried again 15 s later, until it can run.
TEST_F(LibraryImportTest, ARescanWhileBusyIsRetriedFifteenSecondsLater) {
    Settings::setFlag("autoMeasureBPM", false);
    const QString folder = root + "/Wacht";
    makeFile(folder + "/y.wav", "sine=f=440:d=0.3");
    TrackDatabase::shared().addFolder(folder);
    QSignalSpy folders(&Library::shared(), &Library::foldersChanged);
    Library::shared().reload();
    ASSERT_TRUE(folders.wait(10000));
    Library::shared().setImporting(true);
    QElapsedTimer clock;
    clock.start();
    Library::shared().rescanFolders();
    QTest::qWait(1000);
    Library::shared().setImporting(false);
    ASSERT_TRUE(waitForClosing("1 nummer verwerkt", 30000));
    EXPECT_GE(clock.elapsed(), 14500);
}

// New music without a tempo is measured after its import; a file whose tag gives a
// tempo is not, and keeps the tag's. A silent file has no tempo to store.
TEST_F(LibraryImportTest, NewMusicWithoutTempoIsMeasuredAfterItsImport) {
    const QString folder = root + "/Tempo";
    const QString clicks = makeClicks(folder + "/klik.wav", 120, 12);
    const QString tagged = makeClicks(folder + "/tag.mp3", 100, 12, {"-metadata", "TBPM=101"});
    // Digital silence in 16 bits with its dither: a step up or down, or none.
    const QString silent =
        makeFile(folder + "/stilte.wav", "aevalsrc='(floor(random(0)*3)-1)/32768':s=44100:d=30",
                 {"-c:a", "pcm_s16le"});
    StatusRecorder recorder;
    Library::shared().importChosen({QUrl::fromLocalFile(folder)});
    ASSERT_TRUE(waitForClosing("Tempo gemeten: 1 van 2 nummers"));
    EXPECT_EQ(recorder.texts().mid(0, 4),
              QStringList({"Bestanden zoeken…", "Importeren 3 / 3", "3 nummers verwerkt", "Tempo meten…"}));
    EXPECT_NEAR(sql("SELECT bpm FROM tracks WHERE path = '" + clicks + "'").toDouble(), 120, 0.5);
    EXPECT_EQ(sql("SELECT bpm_source FROM tracks WHERE path = '" + clicks + "'"), "measured");
    EXPECT_EQ(sql("SELECT quote(bpm) || ' ' || quote(bpm_source) FROM tracks WHERE path = '" + silent + "'"),
              "NULL NULL");
    EXPECT_EQ(sql("SELECT printf('%.1f', bpm) || ' ' || bpm_source FROM tracks WHERE path = '" + tagged + "'"),
              "101.0 tag");
}

// Reading every file again gives unedited rows the tags in their files now; edited
// rows keep what a person gave them.
TEST_F(LibraryImportTest, RereadingAllTagsRefreshesEveryRowThatWasNotEdited) {
    Settings::setFlag("autoMeasureBPM", false);
    const QString folder = root + "/Tags";
    const QString plain = makeFile(folder + "/gewoon.mp3", "sine=f=440:d=0.5", {"-metadata", "title=Oud"});
    const QString edited = makeFile(folder + "/bewerkt.mp3", "sine=f=440:d=0.5", {"-metadata", "title=Oud"});
    Library::shared().importFiles({QUrl::fromLocalFile(folder)}, false);
    ASSERT_TRUE(waitForClosing("2 nummers verwerkt"));
    sqliteCLI(TrackDatabase::filePath(), "UPDATE tracks SET title = 'Eigen', edited = 1 WHERE path = '" + edited + "';");
    makeFile(plain, "sine=f=440:d=0.5", {"-metadata", "title=Nieuw"});
    makeFile(edited, "sine=f=440:d=0.5", {"-metadata", "title=Nieuw"});

    StatusRecorder recorder;
    Library::shared().rereadAllTags();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.texts().contains("Importeren 2 / 2"); }, 30000));
    ASSERT_TRUE(waitForClosing("2 nummers verwerkt"));
    EXPECT_EQ(sql("SELECT title FROM tracks WHERE path = '" + plain + "'"), "Nieuw");
    EXPECT_EQ(sql("SELECT title FROM tracks WHERE path = '" + edited + "'"), "Eigen");
}

// The stored files are read again batch by batch from the database: a library larger
// than a batch is counted once, read whole, and a file far down the rows gets its tags.
// The shown library takes each batch's rows as they are written, without reading every
// row again: when the run closes it already shows exactly what is stored, searches and
// counts included.
TEST_F(LibraryImportTest, RereadingALibraryOfSeveralBatchesReadsEveryFileOnce) {
    Settings::setFlag("autoMeasureBPM", false);
    const QString folder = root + "/Veel";
    const QString original = makeFile(root + "/kort.wav", "sine=f=440:d=0.01");
    QDir().mkpath(folder);
    constexpr int count = 1'100;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(QFile::copy(original, folder + QStringLiteral("/%1.wav").arg(i, 4, 10, QLatin1Char('0'))));
    // Every reload's rows are followed by its check of missing files; the spy below must
    // not count the check of a reload that came before it.
    bool checkedSinceRows = false;
    const auto rows = QObject::connect(&Library::shared(), &Library::tracksChanged, [&] { checkedSinceRows = false; });
    const auto checked = QObject::connect(&Library::shared(), &Library::filesChecked, [&] { checkedSinceRows = true; });
    Library::shared().importFiles({QUrl::fromLocalFile(folder)}, false);
    ASSERT_TRUE(waitForClosing("1100 nummers verwerkt", 120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Library::shared().tracks().size() == count && checkedSinceRows; }, 30000));
    QObject::disconnect(rows);
    QObject::disconnect(checked);
    const QString late = folder + "/1050.wav", early = folder + "/0003.wav";
    makeFile(late, "sine=f=440:d=0.01", {"-metadata", "title=Laat", "-metadata", "genre=Laatpop"});
    makeFile(early, "sine=f=440:d=0.01", {"-metadata", "title=Vroeg"});

    Library& library = Library::shared();
    QSignalSpy reloads(&library, &Library::filesChecked);
    std::optional<QList<LibraryTrack>> shownAtClosing;
    const auto closing = QObject::connect(&library, &Library::importStatusChanged, [&] {
        if (library.importStatus() == "1100 nummers verwerkt") shownAtClosing = library.tracks();
    });
    StatusRecorder recorder;
    library.rereadAllTags();
    ASSERT_TRUE(waitForClosing("1100 nummers verwerkt", 120000));
    QObject::disconnect(closing);
    EXPECT_TRUE(recorder.texts().contains("Importeren 1100 / 1100"));
    EXPECT_FALSE(recorder.texts().contains("Importeren 1110 / 1100"));
    EXPECT_EQ(sql("SELECT title FROM tracks WHERE path = '" + late + "'"), "Laat");

    ASSERT_TRUE(shownAtClosing);
    EXPECT_TRUE(*shownAtClosing == TrackDatabase::shared().allTracks());
    EXPECT_EQ(reloads.count(), 0);
    const auto titleOf = [&](qsizetype position) { return library.tracks()[position].title(); };
    const QList<qsizetype> found = library.trackIndexes(LibraryFilter::all(), "laat");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(titleOf(found.first()), "Laat");
    EXPECT_EQ(library.trackIndexes(LibraryFilter::all(), "vroeg").size(), 1);
    EXPECT_TRUE(library.genres().contains(Library::Count{"Laatpop", 1}));
}

// The status texts of imports, watching and batches read in English when English is chosen.
TEST(LibraryImportTexts, ReadInEnglishWhenEnglishIsChosen) {
    AppLanguage::shared().set("en");
    const std::pair<const char*, const char*> texts[] = {
        {"Bestanden zoeken…", "Looking for files…"},
        {"Importeren %1 / %2", "Importing %1 / %2"},
        {"Mappen bewaken: %1 map(pen)", "Watching folders: %1 folder(s)"},
        {"Wijziging in muziekmap: opnieuw scannen", "Change in music folder: rescanning"},
    };
    for (const auto& [dutch, english] : texts) EXPECT_EQ(L(dutch), QString::fromUtf8(english)) << dutch;
    AppLanguage::shared().set("nl");
}

// A text that counts tracks reads "1 nummer" for one track and "nummers" for any other
// number, in Dutch as in English.
TEST(LibraryImportTexts, ACountTakesTheFormOfItsNumber) {
    const struct {
        const char* source;
        int count;
        const char* dutch;
        const char* english;
    } texts[] = {
        {"%n nummers verwerkt", 1, "1 nummer verwerkt", "1 track processed"},
        {"%n nummers verwerkt", 25, "25 nummers verwerkt", "25 tracks processed"},
        {"%n nummers verwerkt", 0, "0 nummers verwerkt", "0 tracks processed"},
        {"Luidheid aangepast voor %n nummers", 1, "Luidheid aangepast voor 1 nummer",
         "Loudness adjusted for 1 track"},
        {"Tempo gemeten: %1 van %n nummers", 1, "Tempo gemeten: %1 van 1 nummer",
         "Tempo measured: %1 of 1 track"},
        {"Tempo gemeten: %1 van %n nummers", 2, "Tempo gemeten: %1 van 2 nummers",
         "Tempo measured: %1 of 2 tracks"},
        {"Intro gevonden bij %1 van %n nummers (voorstel; luister het na)", 1,
         "Intro gevonden bij %1 van 1 nummer (voorstel; luister het na)",
         "Intro found for %1 of 1 track (suggestion; listen to check)"},
        {"Klaar: tempo %1, intro %2, luidheid %3 (van %n nummers)", 1,
         "Klaar: tempo %1, intro %2, luidheid %3 (van 1 nummer)",
         "Done: tempo %1, intro %2, loudness %3 (of 1 track)"},
        {"Laatst gespeeld gewist voor %n nummers", 1, "Laatst gespeeld gewist voor 1 nummer",
         "Last played cleared for 1 track"},
        {"Laatst gespeeld gewist voor %n nummers", 3, "Laatst gespeeld gewist voor 3 nummers",
         "Last played cleared for 3 tracks"},
    };
    for (const char* language : {"nl", "en"}) {
        AppLanguage::shared().set(language);
        for (const auto& text : texts)
            EXPECT_EQ(L(text.source, text.count),
                      QString::fromUtf8(language == QLatin1String("nl") ? text.dutch : text.english))
                << language << ": " << text.source << " " << text.count;
    }
    AppLanguage::shared().set("nl");
}

// The open panel takes files and folders together, says "Importeren" on its button,
// and what is chosen in it is imported as one run.
TEST_F(LibraryImportTest, ThePanelTakesFilesAndFoldersTogether) {
    Settings::setFlag("autoMeasureBPM", false);
    makeFile(root + "/Map/a.wav", "sine=f=440:d=0.3");
    makeFile(root + "/los.mp3", "sine=f=440:d=0.3");
    // Asked from a window that stays on top, as the library window does: the panel is its.
    QWidget window;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* importButton = new QWidget(&window);
    window.show();
    QString button;
    QWidget* owner = nullptr;
    QTimer::singleShot(200, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(panel);
        button = panel->labelText(QFileDialog::Accept);
        owner = panel->parentWidget();
        panel->setDirectory(root);
        auto* view = panel->findChild<QListView*>("listView");
        ASSERT_TRUE(view);
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        ASSERT_TRUE(model);
        // The model lists the folder in the background: wait for both entries.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model->index(root + "/Map").isValid() && model->index(root + "/los.mp3").isValid(); }, 5000));
        view->selectionModel()->select(model->index(root + "/Map"), QItemSelectionModel::Select);
        view->selectionModel()->select(model->index(root + "/los.mp3"), QItemSelectionModel::Select);
        QMetaObject::invokeMethod(panel, "accept"); // the button, pressed
    });
    Library::shared().chooseFolderToImport(importButton);
    EXPECT_EQ(button, "Importeren");
    EXPECT_EQ(owner, &window);
    ASSERT_TRUE(waitForClosing("2 nummers verwerkt"));
    EXPECT_EQ(sql("SELECT path FROM folders"), root + "/Map");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM tracks"), "2");
}
