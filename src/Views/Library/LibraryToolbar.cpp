/*
 * Offers the search field, the import button and a menu of actions on the whole library. Typing is
 * passed on through queryChanged, while the menu entries call the library, the info store or the
 * folder watcher directly. Entries that erase or remove data first go through a confirm method,
 * which asks its question with ask() and acts on the index of the chosen button. The menu is built
 * once, and prepareMenu refreshes its changing entries each time it opens.
 */
#include "Views/Library/LibraryToolbar.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/FolderWatcher.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Views/Kit/FileReveal.h"
#include "Views/Kit/MessageBoxWidth.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Library/LibraryCells.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

namespace vorn {

namespace {

// Tracks with an empty category count as music; those with any category are left out.
QList<LibraryTrack> music(const QList<LibraryTrack>& tracks) {
    QList<LibraryTrack> result;
    for (const LibraryTrack& track : tracks)
        if (track.isEmpty(LibraryTrack::Text::category)) result.append(track);
    return result;
}

// An alert over the library window with its buttons in the given order (one role for all,
// so every desktop's button layout keeps that order); gives the index of the answer, or the
// escape button's when the alert is closed otherwise.
int ask(QWidget* over, const QString& text, const QString& informative, const QStringList& buttons, int defaultButton,
        int escapeButton) {
    QMessageBox alert(over ? over->window() : nullptr);
    Theme::applyDarkScheme(&alert);
    alert.setIcon(QMessageBox::Warning);
    alert.setTextFormat(Qt::PlainText);
    alert.setText(text);
    alert.setInformativeText(informative);
    QList<QAbstractButton*> made;
    // The position in this list is the answer the callers compare with, so reordering a caller's
    // labels means changing its indexes and its tests too.
    for (const QString& label : buttons) made.append(alert.addButton(label, QMessageBox::ActionRole));
    alert.setDefaultButton(static_cast<QPushButton*>(made[defaultButton]));
    alert.setEscapeButton(made[escapeButton]);
    widenMessageBox(alert, 420);
    if (over) alert.setWindowModality(Qt::WindowModal);
    // Blocks the caller in a nested event loop until the alert closes, so other events are still
    // handled meanwhile.
    alert.exec();
    // indexOf gives -1 when the clicked button is not one of ours, or there is none; that counts
    // as the escape answer.
    const qsizetype chosen = made.indexOf(alert.clickedButton());
    return chosen < 0 ? escapeButton : int(chosen);
}

} // namespace

LibraryToolbar::LibraryToolbar(Library& library, TrackInfoStore& infoStore, QWidget* parent)
    : QWidget(parent), library(library), infoStore(infoStore), search(new QLineEdit(this)),
      importButton(new QPushButton(this)), menuButton(new QToolButton(this)), menu(new QMenu(this)) {
    setObjectName(QStringLiteral("libraryToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);

    auto* glass = new QLabel(this);
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), LibraryCells::secondary()).pixmap(16, 16));
    row->addWidget(glass);

    search->setObjectName(QStringLiteral("librarySearch"));
    search->setPlaceholderText(L("Zoek in bibliotheek: titel, artiest, genre, album, jaar…"));
    search->installEventFilter(this);
    // textChanged also fires when code changes the text, so clearing the field with Escape passes
    // on an empty query too.
    connect(search, &QLineEdit::textChanged, this, &LibraryToolbar::queryChanged);
    row->addWidget(search, 1);

    importButton->setObjectName(QStringLiteral("libraryImport"));
    importButton->setText(L("Importeren…"));
    importButton->setIcon(SymbolIcon::icon(QStringLiteral("square.and.arrow.down"), LibraryCells::primary()));
    // Inside a dialog, an auto-default button could be pressed by Enter while the user is typing
    // in the search field.
    importButton->setAutoDefault(false);
    // The constructor's parameter hides the member of the same name, so the lambda has to reach
    // the member through this->.
    connect(importButton, &QPushButton::clicked, this, [this] { this->library.chooseFolderToImport(this); });
    row->addWidget(importButton);

    menuButton->setObjectName(QStringLiteral("libraryMenu"));
    menuButton->setIcon(SymbolIcon::icon(QStringLiteral("ellipsis.circle"), LibraryCells::primary()));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menuButton->setFixedWidth(30);
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
    buildMenu();
}

void LibraryToolbar::focusSearch() {
    // Selecting the old query along with the focus lets the next typed character replace it.
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
}

bool LibraryToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        search->clear();
        // Returning true ends the key press here, so Escape clears the search and does not also
        // reach the field or the window around it. This holds for an empty field as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryToolbar::buildMenu() {
    Theme::applyDarkScheme(menu);
    menu->setToolTipsVisible(true);
    // Translates the label, ties the action's connection to this toolbar's lifetime and returns
    // the entry, so that one whose state changes later can be kept.
    const auto add = [this](const char* label, auto action) {
        QAction* entry = menu->addAction(L(label));
        connect(entry, &QAction::triggered, this, action);
        return entry;
    };
    add("Bewaakte mappen opnieuw scannen", [this] { library.rescanFolders(); });
    watch = menu->addAction(L("Mappen automatisch bewaken"));
    watch->setCheckable(true);
    // Uses triggered, not toggled: setChecked in prepareMenu does not emit triggered, so opening
    // the menu never writes the setting. Only a user's choice does.
    connect(watch, &QAction::triggered, this, [](bool on) {
        Settings::setFlag(QStringLiteral("library.watch"), on);
        FolderWatcher::shared().update();
    });
    add("Tags van alle nummers opnieuw lezen", [this] { library.rereadAllTags(); });
    // The track list is read inside the lambda, at the moment of the click, so tracks added after
    // the menu was built are included.
    add("Informatie ophalen voor muziek zonder informatie",
        [this] { infoStore.fetchBatch(music(library.tracks()), true); });
    add("Tempo meten van muziek zonder BPM", [this] { library.measureBPM(music(library.tracks()), true); });
    // Takes every track, where the two entries above pass only those without a category.
    add("Alles analyseren (tempo, intro, luidheid) waar het nog ontbreekt",
        [this] { library.analyzeAll(library.tracks(), true); });
    menu->addSeparator();
    add("Laatst gespeeld wissen voor alle nummers…", [this] { confirmResetLastPlayed(); });
    menu->addSeparator();
    add("Ontbrekende bestanden uit bibliotheek verwijderen", [this] { confirmRemoveMissing(); });
    duplicates = add("Dubbelen verwijderen…", [this] { confirmRemoveDuplicates(); });
    menu->addSeparator();
    add("Database opschonen (VACUUM)", [this] { library.runMaintenance(); });
    menu->addSeparator();
    add("Database exporteren als CSV…", [this] { exportDatabase(true); });
    add("Database-backup bewaren (SQLite)…", [this] { exportDatabase(false); });
    add("Database tonen in Bestanden", [] { FileReveal::show(TrackDatabase::filePath()); });
    // aboutToShow comes before the menu is drawn, so the user sees the refreshed states. The
    // direct call below sets them once before any opening.
    connect(menu, &QMenu::aboutToShow, this, &LibraryToolbar::prepareMenu);
    prepareMenu();
}

void LibraryToolbar::prepareMenu() {
    watch->setChecked(FolderWatcher::enabled());
    // With no duplicates the entry is greyed out, so the question about removing them is not
    // reached from the menu with a count of 0.
    duplicates->setEnabled(library.duplicateCount() > 0);
}

void LibraryToolbar::confirmResetLastPlayed() {
    // The last two arguments make Enter confirm (button 0) and Escape cancel (button 1).
    const int answer =
        ask(this, L("Laatst gespeeld wissen voor alle nummers?"),
            L("Alle nummers tellen daarna voor de generator als 'lang niet gespeeld'. Het aantal keer gespeeld en de "
              "speellijst blijven staan."),
            {L("Wissen"), L("Annuleren")}, 0, 1);
    if (answer == 0) library.resetLastPlayed(std::nullopt);
}

void LibraryToolbar::confirmRemoveDuplicates() {
    // The count only fills in the question; the removal itself is told just whether the files go
    // too.
    const int count = library.duplicateCount();
    const int answer =
        ask(this, L("%n dubbele nummers verwijderen?", count),
            L("Per nummer blijft één versie over: bij voorkeur een bestaand bestand met cue-punten, anders de oudste. "
              "Kies 'Ook bestanden' om de overige bestanden naar de Prullenmand te verplaatsen (terug te halen); anders "
              "worden ze alleen uit de bibliotheek gehaald."),
            {L("Alleen uit bibliotheek"), L("Ook bestanden naar Prullenmand"), L("Annuleren")}, 0, 2);
    if (answer == 0) library.removeDuplicates(false);
    if (answer == 1) library.removeDuplicates(true);
    // Sent after every answer, including cancel (2), so a listener learns that the question is
    // over, not that anything was removed.
    emit duplicatesAnswered();
}

// A music drive that is not mounted makes every track "missing": one click must not take
// their markers, notes, tempo and play counts with it.
void LibraryToolbar::confirmRemoveMissing() {
    int missing = 0;
    for (const LibraryTrack& track : library.tracks())
        if (track.missing()) ++missing;
    // Without missing tracks there is nothing to ask, so the click does nothing.
    if (missing == 0) return;
    // Cancel is both the default and the escape button here, unlike in the other two questions:
    // Enter alone removes nothing, and the user has to pick the first button on purpose.
    const int answer =
        ask(this, L("%n ontbrekende nummers uit de bibliotheek verwijderen?", missing),
            L("De bestanden zijn nu niet te vinden (bijvoorbeeld op een schijf die niet is aangesloten). Cue-punten, "
              "opmerkingen en het aantal keer gespeeld gaan verloren."),
            {L("Verwijderen"), L("Annuleren")}, 1, 1);
    if (answer == 0) library.removeMissing();
}

void LibraryToolbar::exportDatabase(bool csv) {
    const QDate today = Clock::now().date();
    QFileDialog panel(window(), csv ? L("Database exporteren als CSV") : L("Database-backup bewaren"));
    Theme::applyDarkScheme(&panel);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setNameFilter(csv ? L("CSV-bestanden (*.csv)") : L("SQLite-databases (*.sqlite)"));
    // Added when the user types a name without an extension: "lijst" becomes "lijst.csv" or
    // "lijst.sqlite".
    panel.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("sqlite"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder does not exist.
    panel.setDirectory(QDir(folder).exists() ? folder : QDir::homePath());
    panel.selectFile(csv ? TrackDatabase::suggestedCSVName(today) : TrackDatabase::suggestedCopyName(today));
    panel.setWindowModality(Qt::WindowModal);
    // A cancelled dialog ends here, before anything is written.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
    const QString path = panel.selectedFiles().first();
    // The file is shown in its folder only when the export reports success.
    if (library.exportDatabase(csv, path)) FileReveal::show(path);
}

} // namespace vorn
