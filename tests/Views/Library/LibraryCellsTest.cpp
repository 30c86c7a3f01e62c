// The library window's pure parts: each table cell, the columns and their sort clicks, the
// status line's choice and the row menu's entries, from tracks made in the test.
#include "Core/AppLanguage.h"
#include "Library/LibraryTrack.h"
#include "Views/Kit/Theme.h"
#include "Views/Library/LibraryCells.h"
#include "Views/Library/LibraryColumn.h"
#include "Views/Library/LibraryRowMenu.h"
#include "Views/Library/LibraryStatusBar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;

namespace {

// Checks the library table's values by building tracks in memory, passing them to the functions
// for cells, columns, status line and row menu, and comparing what comes back. No case here needs
// a database or a library window. The interface language is the one shared setting: the fixture
// sets Dutch before each case, so a case may end in English. Date forms depend on the system
// locale instead, which is why one case starts this same program again under another environment.
constexpr double infinite = std::numeric_limits<double>::infinity();
// Every ordered comparison with a NaN is false, so a simple check such as "below zero" lets it
// through. The cases use it to show that each number is checked for this.
const double notANumber = std::nan("");

// The path is derived from the title, so tracks with different titles are different files.
// Everything else keeps the defaults of LibraryTrack, and each case sets only what it is about.
LibraryTrack track(const QString& title = QStringLiteral("Titel")) {
    LibraryTrack made;
    made.setPath(QStringLiteral("/muziek/") + title + QStringLiteral(".mp3"));
    made.setTitle(title);
    return made;
}

class LibraryCellsTest : public ::testing::Test {
protected:
    void SetUp() override { AppLanguage::shared().set("nl"); }
};

} // namespace

TEST_F(LibraryCellsTest, TitleDurationCategoryAndPlainTexts) {
    LibraryTrack gone = track(QStringLiteral("<b>Weg</b>\nregel twee"));
    gone.setMissing(true);
    const LibraryCell title = LibraryCells::title(gone);
    EXPECT_EQ(title.text, "<b>Weg</b> regel twee"); // one line, the markup as typed
    EXPECT_EQ(title.symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(title.symbolColour, LibraryCells::red());
    EXPECT_EQ(title.colour, LibraryCells::primary());
    EXPECT_TRUE(LibraryCells::title(track()).symbol.isEmpty());
    // An empty title stays empty, with no file name in its place, and the warning symbol still
    // appears.
    LibraryTrack untitled = track(QString());
    untitled.setMissing(true);
    EXPECT_EQ(LibraryCells::title(untitled).text, "");
    EXPECT_FALSE(LibraryCells::title(untitled).symbol.isEmpty());

    struct Duration {
        double seconds;
        QString text;
    };
    // Seconds are cut off, not rounded: 59.99 gives 0:59. 3725 is 1 × 3600 + 2 × 60 + 5, so
    // 1:02:05, and the hour only appears from 3600 on. Negative lengths count as zero, while
    // values that are not finite leave the cell blank.
    for (const Duration& c : std::vector<Duration>{
             {3725, "1:02:05"}, {65, "1:05"}, {0, "0:00"}, {59.99, "0:59"}, {3600, "1:00:00"}, {-4, "0:00"},
             {notANumber, ""}, {infinite, ""}}) {
        LibraryTrack t = track();
        t.setDuration(c.seconds);
        EXPECT_EQ(LibraryCells::duration(t).text, c.text) << c.seconds;
    }

    LibraryTrack jingle = track();
    jingle.setCategory(QStringLiteral("Jingle"));
    EXPECT_EQ(LibraryCells::category(jingle).text, "Jingle");
    EXPECT_EQ(LibraryCells::category(jingle).colour, Theme::warn());
    EXPECT_EQ(LibraryCells::category(track()).text, "");
    // A carriage return with its line feed is one line break and gives one space, not two.
    EXPECT_EQ(LibraryCells::plain(QStringLiteral("Kim\r\nWilde")).text, "Kim Wilde");
}

TEST_F(LibraryCellsTest, TempoLoudnessAndIntro) {
    struct Tempo {
        std::optional<double> bpm;
        std::optional<BPMSource> source;
        QString text;
        bool secondary;
        QString tip;
    };
    // Tempos are rounded to whole numbers, so 127.5 becomes 128 and 127.4 becomes 127. The row
    // with -0.4 guards against a "-0" in the cell.
    const std::vector<Tempo> tempos{
        {127.5, BPMSource::measured, "128", true, "BPM gemeten"},
        {127.4, BPMSource::tag, "127", false, "BPM uit tag"},
        {-0.4, BPMSource::manual, "0", false, "BPM handmatig"},
        {std::nullopt, std::nullopt, "", false, "Nog geen BPM"},
        {std::nullopt, BPMSource::tag, "", false, "BPM uit tag"}, // the tip follows the source alone
        {notANumber, BPMSource::measured, "", true, "BPM gemeten"},
        {infinite, std::nullopt, "", false, "Nog geen BPM"},
    };
    for (const Tempo& c : tempos) {
        LibraryTrack t = track();
        t.setBPM(c.bpm);
        t.setBPMSource(c.source);
        const LibraryCell cell = LibraryCells::bpm(t);
        // The -1 only labels a failure message for a track without a tempo; it is not an expected
        // value.
        EXPECT_EQ(cell.text, c.text) << c.bpm.value_or(-1);
        // The colour follows the source, not the text: a measured tempo is secondary even when a
        // NaN leaves the cell empty.
        EXPECT_EQ(cell.colour, c.secondary ? LibraryCells::secondary() : LibraryCells::primary()) << c.text.toStdString();
        EXPECT_EQ(cell.toolTip, c.tip);
    }

    struct Loudness {
        std::optional<double> lufs;
        QString text;
    };
    // One decimal, with the Dutch comma. 3.25 is exact in binary and lies halfway, and the
    // expected "3,2" means that such a tie goes to the even digit. -9.96 rounds up in size to
    // "-10,0", keeping its decimal.
    for (const Loudness& c : std::vector<Loudness>{
             {-14.0, "-14,0"}, {-9.96, "-10,0"}, {-23.45, "-23,4"}, {3.25, "3,2"}, {std::nullopt, ""}, {-infinite, ""},
             {notANumber, ""}}) {
        LibraryTrack t = track();
        t.setLoudness(c.lufs);
        EXPECT_EQ(LibraryCells::loudness(t).text, c.text) << c.lufs.value_or(-1);
        EXPECT_EQ(LibraryCells::loudness(t).colour, LibraryCells::secondary());
    }

    LibraryTrack intro = track();
    // Cut off like the durations, so 12.9 seconds reads 0:12.
    intro.setIntro(12.9);
    EXPECT_EQ(LibraryCells::intro(intro).text, "0:12");
    EXPECT_EQ(LibraryCells::intro(intro).colour, QColor::fromRgbF(0.95f, 0.8f, 0.2f));
    EXPECT_TRUE(LibraryCells::intro(intro).symbol.isEmpty());
    LibraryTrack marked = track();
    // Without an intro time, markers show as a symbol in the same cell. A time takes the place of
    // the symbol, and the two are not drawn together in the case above.
    marked.setHasMarkers(true);
    EXPECT_EQ(LibraryCells::intro(marked).text, "");
    EXPECT_EQ(LibraryCells::intro(marked).symbol, "waveform.path.ecg");
    EXPECT_EQ(LibraryCells::intro(marked).symbolColour, LibraryCells::secondary());
    // An intro that is not a number counts as no intro, so the cell falls back to the marker
    // symbol.
    marked.setIntro(notANumber);
    EXPECT_EQ(LibraryCells::intro(marked).symbol, "waveform.path.ecg");
    // With neither an intro nor markers the whole cell equals a default one, colours and tooltip
    // included.
    EXPECT_EQ(LibraryCells::intro(track()), LibraryCell());
}

TEST_F(LibraryCellsTest, DatesPlayCountsAndNotes) {
    LibraryTrack t = track();
    // Zero and negative times mean no date. 1e300 is finite but far beyond any 64-bit integer, and
    // converting such a double to an integer is undefined in C++, so a test for finite values
    // alone is not enough.
    for (const double added : {0.0, -5.0, notANumber, infinite, 1e300}) {
        t.setAdded(added);
        EXPECT_EQ(LibraryCells::added(t).text, "") << added;
    }
    t.setLastPlayed(std::nullopt);
    // The tooltip comes from the play count alone: a track can have been played three times and
    // still have no last date.
    t.setPlayCount(3);
    EXPECT_EQ(LibraryCells::lastPlayed(t).text, "");
    EXPECT_EQ(LibraryCells::lastPlayed(t).toolTip, "3 keer gespeeld");
    t.setPlayCount(0);
    EXPECT_EQ(LibraryCells::lastPlayed(t).toolTip, "Nog niet gespeeld");
    t.setLastPlayed(notANumber);
    EXPECT_EQ(LibraryCells::lastPlayed(t).text, "");

    LibraryTrack noted = track();
    // The cell joins the lines with a middle dot to stay on one row, while the tooltip keeps the
    // line break.
    noted.setNotes(QStringLiteral("a\nb"));
    EXPECT_EQ(LibraryCells::notes(noted).text, QString::fromUtf8("a \u00B7 b"));
    EXPECT_EQ(LibraryCells::notes(noted).toolTip, "a\nb");
    EXPECT_EQ(LibraryCells::notes(noted).colour, Theme::warn());
    noted.setNotes(QStringLiteral("<i>let op</i>\r\nniet draaien"));
    EXPECT_EQ(LibraryCells::notes(noted).text, QString::fromUtf8("<i>let op</i> \u00B7 niet draaien"));
    // Qt tooltips guess whether a text is rich text, so tags in a note have to be escaped there.
    // The cell text above keeps them as typed.
    EXPECT_FALSE(LibraryCells::notes(noted).toolTip.contains("<i>")); // escaped, not drawn as markup
    EXPECT_TRUE(LibraryCells::notes(noted).toolTip.contains("&lt;i&gt;let op"));
    // Unlike the intro, an empty note still carries the warning colour, so it does not equal a
    // default cell.
    EXPECT_EQ(LibraryCells::notes(track()), (LibraryCell{"", Theme::warn()}));
}

// The numeric short date and time of the system locale; run as a program of its own under
// American English by the case below.
TEST_F(LibraryCellsTest, DatesFollowTheSystemLocale) {
    struct Form {
        QString locale, date, dateTime;
    };
    // The expected forms for each locale this case can run under. The times assume a machine on
    // Amsterdam time: 12:30 UTC is 14:30 there in June.
    const std::vector<Form> forms{{"nl_NL", "01-06-2026", "01-06-2026 14:30"},
                                  {"en_US", "6/1/26", "6/1/26 2:30 PM"},
                                  {"C", "1 Jun 2026", "1 Jun 2026 14:30:00"}};
    const QString name = QLocale::system().name();
    const auto form = std::find_if(forms.begin(), forms.end(), [&](const Form& f) { return f.locale == name; });
    // Stops the case when the locale is not in the table, and names it; going on would dereference
    // the end iterator.
    ASSERT_NE(form, forms.end()) << name.toStdString();
    LibraryTrack t = track();
    // The fraction of a second must not disturb the date.
    t.setAdded(1780317000.7); // 2026-06-01 12:30 UTC, 14:30 in Amsterdam
    t.setLastPlayed(1780317000);
    t.setPlayCount(1);
    EXPECT_EQ(LibraryCells::added(t).text, form->date);
    EXPECT_EQ(LibraryCells::lastPlayed(t).text, form->dateTime);
    EXPECT_EQ(LibraryCells::lastPlayed(t).toolTip, "1 keer gespeeld");
}

TEST_F(LibraryCellsTest, DatesInAmericanEnglish) {
    // Under this locale the case above has already checked the American forms directly, so a
    // second process would add nothing.
    if (QLocale::system().name() == "en_US") GTEST_SKIP() << "this is the run under American English";
    QProcess run;
    QStringList environment = QProcess::systemEnvironment();
    // LC_ALL and the other LC_ variables override LANG, so the inherited ones are removed before
    // the American values are added. Leaving them in could keep the child on the old locale.
    environment.removeIf([](const QString& line) { return line.startsWith("LANG=") || line.startsWith("LC_"); });
    environment << "LANG=en_US.UTF-8" << "LC_ALL=en_US.UTF-8";
    run.setEnvironment(environment);
    // The filter names only the locale case, so the child does not reach this one and cannot start
    // children of its own.
    run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LibraryCellsTest.DatesFollowTheSystemLocale"});
    // False when the program does not start as well as when it takes longer than a minute.
    ASSERT_TRUE(run.waitForFinished(60000));
    // GoogleTest exits with zero only when nothing failed. The child's output goes into the
    // message, since its own failures are not reported here.
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();
}

TEST_F(LibraryCellsTest, ColumnsAndHeaderClicks) {
    QStringList headers;
    // Compares the whole list, so a column added, dropped or moved shows up here, not only a
    // changed header.
    for (const LibraryColumnInfo& info : libraryColumns()) headers << libraryColumnHeader(info.column);
    EXPECT_EQ(headers, (QStringList{"Titel", "Artiest", "Genre", "Jaar", "Album", "BPM", "Rubriek", "Duur", "LUFS",
                                    "Intro", "Toegevoegd", "Laatst gespeeld", "Opmerkingen"}));
    // The year counts as a text column although it looks like a number; the tempo does not.
    EXPECT_TRUE(libraryColumnInfo(LibraryColumn::year).text);
    EXPECT_FALSE(libraryColumnInfo(LibraryColumn::bpm).text);
    EXPECT_EQ(libraryColumnInfo(LibraryColumn::lastPlayed).minWidth, 90);
    EXPECT_EQ(libraryColumnInfo(LibraryColumn::title).idealWidth, 240);

    using C = LibraryColumn;
    LibrarySortOrder order = defaultLibrarySortOrder();
    EXPECT_EQ(order, (LibrarySortOrder{{C::artist, true}, {C::title, true}}));
    // A newly clicked column goes in front and the earlier keys move back, so they still decide
    // between equal rows. Clicking the leading column again only flips its direction.
    order = afterHeaderClick(order, C::bpm);
    EXPECT_EQ(order, (LibrarySortOrder{{C::bpm, true}, {C::artist, true}, {C::title, true}}));
    order = afterHeaderClick(order, C::bpm);
    EXPECT_EQ(order, (LibrarySortOrder{{C::bpm, false}, {C::artist, true}, {C::title, true}}));
    // Title was already third in the list. It moves to the front instead of being added twice, so
    // the order still has three keys, and it starts with true while the tempo keeps its false.
    order = afterHeaderClick(order, C::title);
    EXPECT_EQ(order, (LibrarySortOrder{{C::title, true}, {C::bpm, false}, {C::artist, true}}));
}

TEST_F(LibraryCellsTest, StatusLineChoiceAndTexts) {
    using Kind = LibraryStatusBar::Status::Kind;
    const QString batch = "Informatie 1 / 4", upkeep = "Database opschonen…", import = "Importeren: 3 / 10";
    // With all three present the batch wins, then maintenance, then the import.
    EXPECT_EQ(LibraryStatusBar::status(batch, upkeep, import, 0.3).kind, Kind::batch);
    EXPECT_EQ(LibraryStatusBar::status(batch, upkeep, import, 0.3).text, batch);
    EXPECT_EQ(LibraryStatusBar::status(std::nullopt, upkeep, import, 0.3).kind, Kind::maintenance);
    EXPECT_EQ(LibraryStatusBar::status(std::nullopt, std::nullopt, import, 0.3),
              (LibraryStatusBar::Status{Kind::import, import, 0.3}));
    // Progress is kept between 0 and 1, so 7 becomes 1. A NaN needs its own check, since
    // std::clamp would pass it on.
    EXPECT_EQ(LibraryStatusBar::status(std::nullopt, std::nullopt, import, notANumber).progress, 0);
    EXPECT_EQ(LibraryStatusBar::status(std::nullopt, std::nullopt, import, 7).progress, 1);
    EXPECT_EQ(LibraryStatusBar::status(std::nullopt, std::nullopt, std::nullopt, 0).text,
              "Dubbelklik = tags bewerken · rechtermuisklik = playlist, audio-editor · sleep naar playlist, cart of "
              "jingle");
    // Only exactly one track takes the singular; zero is plural. The time follows the duration
    // cells: 200 seconds is 3:20, and 3599.9 is cut to 59:59.
    EXPECT_EQ(LibraryStatusBar::summary(0, 0), "0 nummers · 0:00");
    EXPECT_EQ(LibraryStatusBar::summary(1, 200), "1 nummer · 3:20");
    EXPECT_EQ(LibraryStatusBar::summary(12, 3600), "12 nummers · 1:00:00");
    EXPECT_EQ(LibraryStatusBar::summary(2, 3599.9), "2 nummers · 59:59");
    EXPECT_EQ(LibraryStatusBar::selected(2), "· 2 geselecteerd");
    // Not set back afterwards, because SetUp chooses Dutch again before the next case.
    AppLanguage::shared().set("en");
    EXPECT_EQ(LibraryStatusBar::summary(2, 65), "2 tracks · 1:05");
    EXPECT_EQ(LibraryStatusBar::summary(1, 65), "1 track · 1:05");
    EXPECT_EQ(LibraryStatusBar::selected(2), "· 2 selected");
}

TEST_F(LibraryCellsTest, RowMenuLabelsAndWhatCanBeChosen) {
    using Action = LibraryRowMenu::Action;
    // The second value says whether the cart is playing, so Cart 2 must not be offered for
    // loading.
    const QList<LibraryRowMenu::Cart> carts{{"Cart 1", false}, {"Cart 2", true}};
    // Matches the action and the cart together, since each cart has an entry with the same action.
    // Entries that belong to no cart are found under -1.
    const auto find = [](const QList<LibraryRowMenu::Entry>& entries, Action action, int cart = -1) {
        for (const auto& entry : entries)
            if (entry.action == action && entry.cart == cart) return entry;
        // Reports the missing entry without stopping the case, and returns a default one so the
        // remaining checks still run.
        ADD_FAILURE() << int(action);
        return LibraryRowMenu::Entry{};
    };

    // Beside the rows: everything off, the carts and the editor too.
    const auto none = LibraryRowMenu::entries({}, carts, false);
    for (const auto& entry : none) EXPECT_FALSE(entry.enabled) << entry.label.toStdString();
    QStringList labels;
    // Dividers are written as dashes, so the comparison also fixes where the groups begin and end.
    for (const auto& entry : none) labels << (entry.action == Action::divider ? "—" : entry.label);
    EXPECT_EQ(labels, (QStringList{"Toevoegen aan playlist", "Toevoegen als volgende", "—", "Laden in Cart 1",
                                   "Laden in Cart 2", "—", "Tags bewerken…", "Alles analyseren: tempo, intro, luidheid",
                                   "—", "Luidheid normaliseren (LUFS)", "Rubriek", "Tempo meten (BPM)",
                                   "Intro voorstellen", "Informatie ophalen", "Audio-editor…", "Laatst gespeeld wissen",
                                   "Toon in Bestanden", "—", "Uit bibliotheek verwijderen"}));
    EXPECT_EQ(find(none, Action::analyzeAll).toolTip,
              "Meet in één keer het tempo (BPM), zoekt de intro (alleen muziek) en normaliseert de luidheid. Een BPM "
              "uit de tag of handmatig blijft staan.");

    // Two chosen, both shown: counted labels, the playing cart off, the editor off.
    LibraryRowMenu::Target two;
    two.tracks = {track("A"), track("B")};
    // Matches the paths that track() makes from the titles A and B.
    two.urls = {QUrl::fromLocalFile("/muziek/A.mp3"), QUrl::fromLocalFile("/muziek/B.mp3")};
    // The number of chosen rows is kept apart from the tracks and urls, which hold only the rows
    // still shown. The counts in the labels follow this number.
    two.chosen = 2;
    const auto both = LibraryRowMenu::entries(two, carts, false);
    EXPECT_EQ(find(both, Action::editTags).label, "Tags bewerken (2 nummers)…");
    EXPECT_EQ(find(both, Action::analyzeAll).label, "Alles analyseren: tempo, intro, luidheid (2 nummers)");
    EXPECT_EQ(find(both, Action::normalizeLoudness).label, "Luidheid normaliseren (2 nummers)");
    EXPECT_EQ(find(both, Action::measureBPM).label, "Tempo meten (2 nummers)");
    EXPECT_EQ(find(both, Action::suggestIntros).label, "Intro voorstellen (2 nummers)");
    EXPECT_EQ(find(both, Action::fetchInfo).label, "Informatie ophalen (2 nummers)");
    EXPECT_EQ(find(both, Action::resetLastPlayed).label, "Laatst gespeeld wissen (2 nummers)");
    EXPECT_TRUE(find(both, Action::loadCart, 0).enabled);
    EXPECT_FALSE(find(both, Action::loadCart, 1).enabled);
    EXPECT_FALSE(find(both, Action::audioEditor).enabled);
    EXPECT_TRUE(find(both, Action::fetchInfo).enabled);
    // The last argument alone switches fetching off; the same rows had it enabled a line earlier.
    EXPECT_FALSE(find(LibraryRowMenu::entries(two, carts, true), Action::fetchInfo).enabled);

    // Three chosen, one of them shown: counted as three, the editor on, everything acts on one.
    LibraryRowMenu::Target oneShown;
    oneShown.tracks = {track("A")};
    oneShown.urls = {QUrl::fromLocalFile("/muziek/A.mp3")};
    // More chosen than shown: the label counts three, while the editor looks at the single shown
    // track and is enabled.
    oneShown.chosen = 3;
    const auto partly = LibraryRowMenu::entries(oneShown, {}, false);
    // Removing carries no count in its label, even with three rows chosen.
    EXPECT_EQ(find(partly, Action::remove).label, "Uit bibliotheek verwijderen");
    EXPECT_EQ(find(partly, Action::editTags).label, "Tags bewerken (3 nummers)…");
    EXPECT_TRUE(find(partly, Action::audioEditor).enabled);
    for (const auto& entry : partly) EXPECT_NE(entry.action, Action::loadCart); // no carts shown

    // Chosen rows none of which show: what needs shown rows is off, the rest stays on.
    LibraryRowMenu::Target hidden;
    // One row is chosen but its track and url are missing, as when a search hides it. Adding,
    // revealing and loading a cart need the shown row, while editing tags and removing go by the
    // choice.
    hidden.chosen = 1;
    const auto gone = LibraryRowMenu::entries(hidden, carts, false);
    EXPECT_FALSE(find(gone, Action::addToPlaylist).enabled);
    EXPECT_FALSE(find(gone, Action::reveal).enabled);
    EXPECT_FALSE(find(gone, Action::loadCart, 0).enabled);
    EXPECT_TRUE(find(gone, Action::editTags).enabled);
    EXPECT_TRUE(find(gone, Action::remove).enabled);
}
