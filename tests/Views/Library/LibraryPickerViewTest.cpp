// The library picker on the real library: which tracks it lists for a search and a
// category, and the window's picking, count and keys.
#include "LibraryViewFixture.h"
#include "Views/Library/LibraryPickerView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace vorn;
using namespace vorn::test;

namespace {

using Category = LibraryPickerView::Category;

// Fills the track database, reloads the shared library and then checks the picker in two ways:
// through the static rows(), which needs no window, and through a real window driven by mouse and
// keys. Stored tracks reach the library only with reload(), so each test stores first and reloads
// after. The window reports through two callbacks, one receiving the picked file and one for
// closing, and the tests count and collect what arrives there.
class LibraryPickerTest : public LibraryViewFixture {
protected:
    // The rows are positions in the shared library's track list, so they have to be turned into
    // titles before another reload changes that list.
    static QStringList titles(const QList<qsizetype>& rows) {
        QStringList list;
        for (const qsizetype row : rows) list << Library::shared().tracks()[row].title();
        return list;
    }
    static QStringList titles(const QString& query, const Category& category) {
        return titles(LibraryPickerView::rows(Library::shared(), query, category));
    }
    // Reads the display text from the model, which is what the table draws, without depending on
    // scrolling or column widths.
    QString cell(const LibraryPickerView& view, int row, int column) const {
        return view.table()->model()->index(row, column).data().toString();
    }
    // visualRect() gives viewport coordinates, so the clicks must be sent to the table's viewport
    // and not to the table itself.
    QPoint rowCentre(const LibraryPickerView& view, int row) const {
        return view.table()->visualRect(view.table()->model()->index(row, 0)).center();
    }
};

} // namespace

TEST_F(LibraryPickerTest, RowsByCategoryAndSearchOverTheTagsAlone) {
    store({pathOf("b.mp3"), "Yesterday", "The Beatles", 125, "Pop", "", "Help!", "1965"});
    store({pathOf("c1.mp3"), "Café", "Anna"});
    store({pathOf("c2.mp3"), "CAFE NOIR", "Bert"});
    store({pathOf("j.mp3"), "Ochtend", "", 6, "", "Jingle"});
    store({pathOf("jl.mp3"), "Avond", "", 7, "", "jingle"});
    store({pathOf("dash.mp3"), "Streep", "", 8, "", "-"});
    store({pathOf("zeldzaamwoord.mp3"), "Gewoon", "Kim"});
    // Difficult text on purpose: the single letter ĳ, an é written as e plus a combining accent,
    // and an emoji that takes two UTF-16 units.
    store({pathOf("ij.mp3"), "ĳsbaan e\u0301e\u0301n 🎵", "Ümit"});
    StoredTrack gone{pathOf("weg.mp3"), "Yesterday", "The Beatles"};
    // Same title and artist as the first track but no longer present, so a second Yesterday in a
    // result would mean that missing files are listed.
    gone.present = false;
    store(gone);
    reload();

    struct Case {
        const char* query;
        Category category;
        QStringList expected;
    };
    const QStringList everything{"Yesterday", "Café", "CAFE NOIR", "Ochtend", "Avond", "Streep", "Gewoon",
                                 "ĳsbaan e\u0301e\u0301n 🎵"};
    // Every word of the search has to occur, in any order and in any tag: "1965 help" finds the
    // year and the album of one track. Case and accents are ignored in the search, so "jingle"
    // finds both spellings, whereas choosing a category compares its name exactly. Blank searches
    // list everything, and music means tracks without a category.
    const Case cases[] = {
        {"", Category::all(), everything},
        {"   ", Category::all(), everything},
        {"", Category::music(), {"Yesterday", "Café", "CAFE NOIR", "Gewoon", "ĳsbaan e\u0301e\u0301n 🎵"}},
        {"", Category::named("Jingle"), {"Ochtend"}},
        {"", Category::named("jingle"), {"Avond"}}, // letter case counts
        {"", Category::named("-"), {"Streep"}},     // a category of that name is not music
        {"beatles  yesterday", Category::all(), {"Yesterday"}},
        {"beatles yesterdayx", Category::all(), {}},
        {"1965 help", Category::music(), {"Yesterday"}},
        {"cafe", Category::all(), {"Café", "CAFE NOIR"}},
        {"CAFÉ", Category::all(), {"Café", "CAFE NOIR"}},
        {"jingle", Category::all(), {"Ochtend", "Avond"}},
        {"jingle", Category::music(), {}},
        {"zeldzaam", Category::all(), {}}, // only in the file name
        {"z", Category::all(), {}},        // one letter, only in the file name
        {"mp3", Category::all(), {}},
        {"ĳs een", Category::all(), {"ĳsbaan e\u0301e\u0301n 🎵"}},
        {"🎵 umit", Category::all(), {"ĳsbaan e\u0301e\u0301n 🎵"}},
        {"yesterday", Category::named("Jingle"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(QString::fromUtf8(c.query), c.category), c.expected) << c.query << " / " << c.category.name.toStdString();
}

TEST_F(LibraryPickerTest, ShowsCountsCategoriesAndDurationsAndKeepsKiesOffWithoutSelection) {
    // A category that no track uses, to show that the box lists it all the same.
    CategoryList::add("Zzz leeg");
    store({pathOf("a.mp3"), "Een", "Kim", 65.4});
    store({pathOf("b.mp3"), "Twee", "Ray", 3725, "", "Promo"});
    reload();
    LibraryPickerView view([](const QUrl&) {}, nullptr);
    view.resize(720, 520);
    view.show();
    // Keyboard focus can only be checked once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.searchField()->hasFocus());
    EXPECT_EQ(view.countLabel()->text(), "2 nummers");
    // A track without a category shows a dash here, which is not the same as a category named "-".
    EXPECT_EQ(cell(view, 0, 2), "–");
    EXPECT_EQ(cell(view, 0, 3), "1:05");
    EXPECT_EQ(cell(view, 1, 2), "Promo");
    EXPECT_EQ(cell(view, 1, 3), "1:02:05");
    QStringList entries;
    for (int i = 0; i < view.categoryBox()->count(); ++i) entries << view.categoryBox()->itemText(i);
    // The two general choices come first and the names follow in order. Promo appears once,
    // although a stored track uses it.
    EXPECT_EQ(entries, (QStringList{"Alles", "Muziek", "Jingle", "Promo", "Reclame", "Station-ID", "Tune",
                                    "Zzz leeg"}));
    EXPECT_FALSE(view.table()->isSortingEnabled());
    EXPECT_FALSE(view.chooseButton()->isEnabled());

    // Looked up by its label, so the test does not depend on the position in the box.
    view.categoryBox()->setCurrentIndex(entries.indexOf("Promo"));
    EXPECT_EQ(titles(view.shownRows()), QStringList{"Twee"});
    EXPECT_EQ(view.countLabel()->text(), "1 nummer");
    // The search works within the chosen category, and a count of zero takes the plural.
    QTest::keyClicks(view.searchField(), "zomer");
    EXPECT_EQ(view.countLabel()->text(), "0 nummers");
    EXPECT_EQ(view.table()->model()->rowCount(), 0);
    EXPECT_FALSE(view.chooseButton()->isEnabled());

    // Switched while the window is open: every text has to change in place, without losing the
    // search or the chosen category.
    AppLanguage::shared().set("en");
    EXPECT_EQ(view.countLabel()->text(), "0 tracks");
    EXPECT_EQ(view.categoryBox()->itemText(1), "Music");
    EXPECT_EQ(view.categoryBox()->currentText(), "Promo"); // the choice stays
    EXPECT_EQ(view.chooseButton()->text(), "Choose");
    EXPECT_EQ(view.table()->model()->headerData(2, Qt::Horizontal).toString(), "Category");
    AppLanguage::shared().set("nl");
}

TEST_F(LibraryPickerTest, PicksByDoubleClickReturnOrKiesAndCloses) {
    store({pathOf("a.mp3"), "Een", "Kim"});
    store({pathOf("b.mp3"), "Twee", "Ray"});
    store({pathOf("c.mp3"), "Drie", "Ann"});
    reload();
    QList<QUrl> picked;
    int closed = 0;
    // The close action only counts, so the window stays alive and one view can go through all the
    // ways of picking.
    LibraryPickerView view([&](const QUrl& url) { picked.append(url); }, [&] { ++closed; });
    view.resize(720, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // A double click (its first press included) picks the row it was on, not the one selected before.
    view.table()->selectRow(0);
    EXPECT_TRUE(view.chooseButton()->isEnabled());
    EXPECT_EQ(view.selection(), pathOf("a.mp3"));
    QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, rowCentre(view, 2));
    // Several presses reach the same row here, yet the file is handed over once and the window
    // closes once.
    QTest::mouseDClick(view.table()->viewport(), Qt::LeftButton, {}, rowCentre(view, 2));
    EXPECT_EQ(picked, QList<QUrl>{QUrl::fromLocalFile(pathOf("c.mp3"))});
    EXPECT_EQ(closed, 1);

    // Return picks the selection, also while typing in the search field.
    picked.clear();
    view.table()->selectRow(1);
    // Moves the focus away from the table; the selected row must survive that for Return to pick
    // it.
    view.searchField()->setFocus();
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    EXPECT_EQ(picked, QList<QUrl>{QUrl::fromLocalFile(pathOf("b.mp3"))});
    EXPECT_EQ(closed, 2);

    // A selection that the search hides is no selection: nothing to pick.
    picked.clear();
    // Twee was selected and does not match "een". The selection is dropped instead of moving to
    // the row that remains.
    QTest::keyClicks(view.searchField(), "een");
    EXPECT_EQ(titles(view.shownRows()), QStringList{"Een"});
    EXPECT_FALSE(view.selection());
    EXPECT_FALSE(view.chooseButton()->isEnabled());
    // Without a selection Return neither picks nor closes, so the count stays at two.
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(closed, 2);

    // Escape cancels without picking; the library changing keeps a listed selection.
    view.table()->selectRow(0);
    // The new track also matches the search, so the list grows from one row to two around the
    // selected file.
    store({pathOf("d.mp3"), "Een twee", "Bo"});
    reload();
    EXPECT_EQ(titles(view.shownRows()), (QStringList{"Een", "Een twee"}));
    EXPECT_EQ(view.selection(), pathOf("a.mp3"));
    QTest::keyClick(view.table(), Qt::Key_Escape);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(closed, 3);
    // Escape closed the picker without clearing its selection, so the button still hands over the
    // same file.
    view.chooseButton()->click();
    EXPECT_EQ(picked, QList<QUrl>{QUrl::fromLocalFile(pathOf("a.mp3"))});
}

TEST_F(LibraryPickerTest, WithoutACloseActionPickingStillHandsTheFileOver) {
    store({pathOf("a.mp3"), "Een", "Kim"});
    reload();
    QUrl picked;
    LibraryPickerView view([&](const QUrl& url) { picked = url; }, nullptr);
    view.show();
    // With no close action, cancelling has to do nothing and leave the picker usable for the pick
    // that follows.
    view.cancelButton()->click(); // nothing to close
    view.table()->selectRow(0);
    view.chooseButton()->click();
    EXPECT_EQ(picked, QUrl::fromLocalFile(pathOf("a.mp3")));
}
