/*
 * Exercises the stream dialog from its bare fields up to a stream in the station's playlist. The
 * first two tests build the dialog on a store of their own and read its widgets directly. The last
 * two run it modally, so they queue a zero timer beforehand that finds the active modal dialog,
 * fills it in and clicks a button while the opening call is still blocked. The installed case
 * saves its favourite in the shared store.
 */
#include "Views/Main/StreamDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

TEST(StreamDialog, WithoutFavourites) {
    StreamStore store;
    store.setStreams({});
    StreamDialog dialog(store);
    // The list is never empty: a store without streams leaves one disabled item that says so.
    EXPECT_EQ(dialog.favorites()->count(), 1);
    EXPECT_EQ(dialog.favorites()->itemText(0), "Geen favorieten");
    EXPECT_FALSE(dialog.favorites()->isEnabled());
    EXPECT_TRUE(dialog.address()->text().isEmpty());
    EXPECT_TRUE(dialog.address()->placeholderText().startsWith("https://"));
    EXPECT_EQ(dialog.name()->placeholderText(), "Naam in de playlist");
    EXPECT_EQ(dialog.minutes()->text(), "60");
    EXPECT_TRUE(dialog.keep()->isChecked());
    EXPECT_EQ(dialog.keep()->text(), "Bewaren als favoriet");
    EXPECT_EQ(dialog.addButton()->text(), "Toevoegen");
    EXPECT_TRUE(dialog.addButton()->isDefault());
    EXPECT_EQ(dialog.cancelButton()->text(), "Annuleren");
    EXPECT_EQ(dialog.address()->geometry(), QRect(84, 38, 296, 24));
    EXPECT_EQ(dialog.minutes()->geometry(), QRect(84, 102, 70, 24));
    EXPECT_EQ(dialog.favorites()->geometry(), QRect(84, 4, 296, 26));
}

TEST(StreamDialog, ChoosingAFavouriteFillsTheFields) {
    StreamStore store;
    store.setStreams({SavedStream{QUuid::createUuid(), QStringLiteral("Een"), QStringLiteral("https://een.nl/mp3"), 60},
                      SavedStream{QUuid::createUuid(), QStringLiteral("Twee"), QStringLiteral("http://twee.nl"), 0.5}});
    StreamDialog dialog(store);
    // Two streams plus the prompt at index 0, so stream n of the store is item n + 1.
    ASSERT_EQ(dialog.favorites()->count(), 3);
    EXPECT_EQ(dialog.favorites()->itemText(0), "Kies een favoriet…");
    EXPECT_EQ(dialog.favorites()->itemText(2), "Twee");
    EXPECT_TRUE(dialog.favorites()->isEnabled());
    dialog.keep()->setChecked(false);

    // The signal is emitted directly, which leaves the combo box's current index alone, so the
    // dialog must act on the index it is handed.
    emit dialog.favorites()->activated(1);
    EXPECT_EQ(dialog.address()->text(), "https://een.nl/mp3");
    EXPECT_EQ(dialog.name()->text(), "Een");
    // A favourite's minutes are written with a decimal comma and one decimal, unlike the plain
    // "60" of a fresh dialog.
    EXPECT_EQ(dialog.minutes()->text(), "60,0");
    EXPECT_FALSE(dialog.keep()->isChecked()) << "the check box is not touched";
    emit dialog.favorites()->activated(2);
    EXPECT_EQ(dialog.minutes()->text(), "0,5");
    emit dialog.favorites()->activated(0); // the first item does nothing
    EXPECT_EQ(dialog.name()->text(), "Twee");

    const auto answer = dialog.answer();
    EXPECT_EQ(answer.address, "http://twee.nl");
    EXPECT_EQ(answer.name, "Twee");
    // The answer carries the minutes as the text in the field, not as a number.
    EXPECT_EQ(answer.minutes, "0,5");
    EXPECT_FALSE(answer.saveFavorite);
}

TEST(StreamDialog, RunsModallyAndAnswers) {
    QWidget window;
    window.show();
    for (const bool confirm : {true, false}) {
        // Queued before run(), since that call does not return until the dialog closes.
        QTimer::singleShot(0, [confirm] {
            auto* dialog = qobject_cast<StreamDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
            dialog->address()->setText(QStringLiteral("https://r.nl/"));
            (confirm ? dialog->addButton() : dialog->cancelButton())->click();
        });
        const auto answer = StreamDialog::run(&window);
        EXPECT_EQ(answer.has_value(), confirm);
        if (answer) {
            EXPECT_EQ(answer->address, "https://r.nl/");
        }
    }
}

// The installed dialog opens over the main window and its answer reaches the playlist.
TEST(StreamDialog, InstalledOnTheStation) {
    Station::Options options;
    options.offline = true;
    options.rereadTags = [] {};
    options.safeStartAsked = [] { return false; };
    Station station(options);
    StreamDialog::install(station);
    QMainWindow main;
    main.show();
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<StreamDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        parent = dialog->parentWidget();
        // The spaces around the address must be gone from the saved favourite. No name is typed,
        // so the title falls back to the host.
        dialog->address()->setText(QStringLiteral(" https://radio.example.nl/live "));
        dialog->minutes()->setText(QStringLiteral("1,5"));
        dialog->addButton()->click();
    });
    station.addStreamWithDialog();
    EXPECT_EQ(parent, &main);
    ASSERT_EQ(station.playlist().size(), 1);
    EXPECT_EQ(station.playlist()[0].title, "radio.example.nl");
    // "1,5" minutes is 1.5 × 60 = 90 seconds.
    EXPECT_EQ(station.playlist()[0].duration, 90);
    // The keep box is left at its default, checked, so adding the stream also saves it.
    ASSERT_EQ(StreamStore::shared().streams().size(), 1);
    EXPECT_EQ(StreamStore::shared().streams()[0].url, "https://radio.example.nl/live");
}

} // namespace
