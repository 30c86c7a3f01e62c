// The batch tag editor: what it opens with, its prompts and the edit it hands on, as plain
// logic; then the sheet itself on the real library, its keys and what reaches the file.
#include "LibraryViewFixture.h"
#include "Library/BPMSource.h"
#include "Views/Kit/GenreField.h"
#include "Views/Library/TagEditForm.h"
#include "Views/Library/TagEditSheet.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

LibraryTrack track(const QString& title, std::optional<double> bpm = std::nullopt,
                   std::optional<BPMSource> source = std::nullopt) {
    LibraryTrack made;
    made.setPath("/muziek/" + title + ".mp3");
    made.setTitle(title);
    made.setBPM(bpm);
    made.setBPMSource(source);
    return made;
}

TagEditForm opened(QList<LibraryTrack> tracks) {
    TagEditForm form(std::move(tracks));
    form.load();
    return form;
}

bool allAbsent(const TrackDatabase::TagEdit& edit) { return edit.isEmpty(); }

class TagEditSheetTest : public LibraryViewFixture {};

} // namespace

TEST_F(TagEditSheetTest, OpensOnTheCommonValues) {
    // One track saved as it opened: nothing to change.
    TagEditForm one = opened({track("Zomer", 128.0, BPMSource::measured)});
    EXPECT_EQ(one.original(), (QStringList{"Zomer", "", "", "", "", "128", "", ""}));
    for (int i = 0; i < TagEditForm::fieldCount; ++i) EXPECT_EQ(one.placeholder(i), "") << i;
    EXPECT_TRUE(allAbsent(one.makeEdit()));
    EXPECT_EQ(one.bpmHint(), "gemeten");

    // Values that differ open empty with the prompt; shared ones (also composed alike) show.
    LibraryTrack a = track("A", 120.0), b = track("B");
    a.setArtist(QString::fromUtf8("Cafe\u0301 Noir")); // decomposed é
    b.setArtist(QString::fromUtf8("Caf\u00E9 Noir"));  // composed é
    TagEditForm two = opened({a, b});
    EXPECT_EQ(two[TagEditForm::title], "");
    EXPECT_EQ(two.placeholder(TagEditForm::title), "(verschillend)");
    EXPECT_EQ(two[TagEditForm::artist], a.artist());
    EXPECT_EQ(two.placeholder(TagEditForm::artist), "");
    EXPECT_EQ(two.placeholder(TagEditForm::album), "(verschillend)"); // both empty: no common value shows
    EXPECT_EQ(two[TagEditForm::bpm], "");
    EXPECT_EQ(two.placeholder(TagEditForm::bpm), "(verschillend)");
    EXPECT_EQ(two.placeholder(8), "");
    EXPECT_EQ(two.placeholder(-1), "");
    EXPECT_EQ(two.bpmHint(), "bijv. 120");

    struct Tempo {
        QList<std::optional<double>> tempi;
        QString shown;
    };
    for (const Tempo& c : std::vector<Tempo>{{{128.0, 128.0}, "128"},
                                             {{127.5}, "127,5"},
                                             {{127.25}, "127,2"},
                                             {{120.0, std::nullopt}, ""},
                                             {{std::nan("")}, ""},
                                             {{-0.0}, "0"}}) {
        QList<LibraryTrack> tracks;
        for (const auto& tempo : c.tempi) tracks << track("T", tempo);
        EXPECT_EQ(opened(tracks)[TagEditForm::bpm], c.shown) << c.shown.toStdString();
    }
    EXPECT_EQ(opened({track("T", 120.0, BPMSource::tag)}).bpmHint(), "uit tag");
    EXPECT_EQ(opened({track("T", 120.0, BPMSource::manual)}).bpmHint(), "handmatig");
    EXPECT_EQ(opened({track("T")}).bpmHint(), "bijv. 120");
    EXPECT_EQ(opened({}).placeholder(0), "");
}

TEST_F(TagEditSheetTest, TheEditHoldsOnlyWhatChanged) {
    // A stored title ending in a blank, untouched, goes back without it.
    TagEditForm blank = opened({track("Zomer ")});
    TrackDatabase::TagEdit edit = blank.makeEdit();
    EXPECT_EQ(edit.title, "Zomer");
    EXPECT_FALSE(edit.artist);

    // Two titles that differ: empty or only blanks keeps both, a typed one sets both.
    TagEditForm differ = opened({track("A"), track("B")});
    differ[TagEditForm::title] = "  \n ";
    EXPECT_FALSE(differ.makeEdit().title);
    differ[TagEditForm::title] = "C";
    EXPECT_EQ(differ.makeEdit().title, "C");

    // Two titles alike: emptied, the edit clears both.
    TagEditForm same = opened({track("A"), track("A")});
    same[TagEditForm::title] = "";
    EXPECT_EQ(same.makeEdit().title, "");

    // Notes lose their closing line break; the tempo goes on as typed.
    TagEditForm notes = opened({track("A")});
    notes[TagEditForm::notes] = "Fade vroeg\n";
    notes[TagEditForm::bpm] = "nan";
    edit = notes.makeEdit();
    EXPECT_EQ(edit.notes, "Fade vroeg");
    EXPECT_EQ(edit.bpm, "nan");
}

TEST_F(TagEditSheetTest, ANewCategoryJoinsTheStoredList) {
    TagEditForm lower = opened({track("A")});
    lower[TagEditForm::category] = "jingle";
    EXPECT_EQ(lower.makeEdit().category, "jingle"); // the tracks get it as typed
    EXPECT_EQ(CategoryList::current(), CategoryList::standard());
    EXPECT_FALSE(Settings::contains("categories"));

    TagEditForm fresh = opened({track("A")});
    fresh[TagEditForm::category] = " Weer ";
    EXPECT_EQ(fresh.makeEdit().category, "Weer");
    EXPECT_EQ(CategoryList::current(), CategoryList::standard() + QStringList{"Weer"});

    // "Geen (muziek)" on two tracks whose categories differ: the field stays as it opened.
    LibraryTrack promo = track("P"), jingle = track("J");
    promo.setCategory("Promo");
    jingle.setCategory("Jingle");
    TagEditSheet sheet({promo, jingle}, {});
    sheet.categoryMenu()->actions().first()->trigger();
    EXPECT_EQ(sheet.categoryMenu()->actions().first()->text(), "Geen (muziek)");
    EXPECT_EQ(sheet.field(TagEditForm::category)->text(), "");
    TrackDatabase::TagEdit chosen;
    TagEditSheet saving({promo, jingle}, [&](const TrackDatabase::TagEdit& e) { chosen = e; });
    saving.categoryMenu()->actions().first()->trigger();
    saving.save();
    EXPECT_FALSE(chosen.category);
    // On one jingle it clears the category: the track is music.
    TagEditSheet single({jingle}, [&](const TrackDatabase::TagEdit& e) { chosen = e; });
    single.categoryMenu()->actions().first()->trigger();
    single.save();
    EXPECT_EQ(chosen.category, "");
    // The menu lists the stored names as stored; a stored value that is no list of texts
    // gives the standard names.
    const auto names = [](QMenu* menu) {
        emit menu->aboutToShow();
        QStringList list;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) list << action->text().replace("&&", "&");
        return list;
    };
    EXPECT_EQ(names(single.categoryMenu()), QStringList{"Geen (muziek)"} + CategoryList::standard() + QStringList{"Weer"});
    Settings::setText("categories", "[\"R&B\", 7]");
    EXPECT_EQ(names(single.categoryMenu()), QStringList{"Geen (muziek)"} + CategoryList::standard());
    Settings::setText("categories", "[\"R&B\", \"<b>Nieuws</b>\"]");
    EXPECT_EQ(names(single.categoryMenu()), (QStringList{"Geen (muziek)", "R&B", "<b>Nieuws</b>"}));
}

TEST_F(TagEditSheetTest, TheSheetItsKeysAndWhatReachesTheFile) {
    StoredTrack zomer{pathOf("zomer.mp3"), "Zomer", "Kim", 200};
    zomer.bpm = 126.0;
    zomer.bpmSource = "tag";
    store(zomer);
    store({pathOf("nacht.mp3"), "Nacht", "Kim", 200});
    reload();
    const QList<LibraryTrack> rows = Library::shared().tracks();
    const auto save = [](const QList<LibraryTrack>& tracks) {
        return [tracks](const TrackDatabase::TagEdit& edit) {
            QStringList paths;
            for (const LibraryTrack& t : tracks) paths << t.path();
            Library::shared().updateTags(paths, edit);
        };
    };
    const LibraryTrack first = rows[0].title() == "Zomer" ? rows[0] : rows[1];

    // One track: its heading, no note, the tempo's prompt from its source once emptied.
    {
        TagEditSheet sheet({first}, save({first}));
        sheet.show();
        EXPECT_EQ(sheet.heading(), "Tags bewerken");
        EXPECT_FALSE(sheet.showsMultiTrackNote());
        EXPECT_EQ(sheet.width(), 480);
        EXPECT_NE(qobject_cast<GenreField*>(sheet.field(TagEditForm::genre)->parentWidget()), nullptr);
        EXPECT_EQ(sheet.field(TagEditForm::bpm)->text(), "126");
        EXPECT_EQ(sheet.field(TagEditForm::bpm)->placeholderText(), "uit tag");
        EXPECT_EQ(sheet.field(TagEditForm::category)->placeholderText(), "Geen = muziek");
        EXPECT_EQ(sheet.field(TagEditForm::genre)->placeholderText(), "Genre");
        sheet.field(TagEditForm::bpm)->clear();
        // In the notes Return is a line break and Ctrl+Return saves.
        sheet.notesField()->setFocus();
        QTest::keyClicks(sheet.notesField(), "a");
        QTest::keyClick(sheet.notesField(), Qt::Key_Return);
        QTest::keyClicks(sheet.notesField(), "b");
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.notesField()->toPlainText(), "a\nb");
        QTest::keyClick(sheet.notesField(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    published();
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT IFNULL(bpm, 'NULL') || '|' || IFNULL(bpm_source, 'NULL') FROM tracks WHERE title = 'Zomer'"),
              "NULL|NULL");
    EXPECT_EQ(value("SELECT notes FROM tracks WHERE title = 'Zomer'"), "a\nb");

    // Two tracks: the heading with the count, the note, and a tempo that is no number.
    {
        TagEditSheet sheet(Library::shared().tracks(), save(Library::shared().tracks()));
        sheet.show();
        EXPECT_EQ(sheet.heading(), "Tags van 2 nummers");
        EXPECT_TRUE(sheet.showsMultiTrackNote());
        EXPECT_EQ(sheet.field(TagEditForm::title)->placeholderText(), "(verschillend)");
        EXPECT_EQ(sheet.field(TagEditForm::artist)->text(), "Kim");
        sheet.field(TagEditForm::bpm)->setText("nan");
        QTest::keyClick(sheet.field(TagEditForm::bpm), Qt::Key_Return);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    published();
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tracks WHERE bpm IS NULL AND bpm_source = 'manual'"), "2");

    // Escape changes nothing.
    int saved = 0;
    TagEditSheet sheet({first}, [&](const TrackDatabase::TagEdit&) { ++saved; });
    sheet.show();
    sheet.field(TagEditForm::title)->setText("Anders");
    QTest::keyClick(sheet.field(TagEditForm::title), Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(saved, 0);
}
