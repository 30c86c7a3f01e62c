/*
 * Shows the tag form as a window-modal dialog and passes the finished edit to the callback it was
 * given. The constructor loads the form, build() copies its texts into widgets, and nothing flows
 * back until save() reads all the widgets at once. Cancelling therefore needs no undo: the form
 * and the tracks are untouched. Most fields are reached through the lines array by field number;
 * the notes have a text editor of their own.
 */
#include "Views/Library/TagEditSheet.h"

#include "Core/AppLanguage.h"
#include "Library/CategoryList.h"
#include "Views/Kit/GenreField.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Library/LibraryCells.h"

#include <QAbstractTextDocumentLayout>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    // Plain text keeps a "<" in a caption from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    QPalette dim = label->palette();
    dim.setColor(QPalette::WindowText, LibraryCells::secondary());
    label->setPalette(dim);
    return label;
}

} // namespace

TagEditSheet::TagEditSheet(QList<LibraryTrack> tracks, OnSave onSave, QWidget* parent)
    : QDialog(parent), fields(std::move(tracks)), onSave(std::move(onSave)) {
    setObjectName(QStringLiteral("tagEditSheet"));
    setWindowTitle(L("Tags bewerken"));
    setWindowModality(Qt::WindowModal);
    Theme::applyDarkScheme(this);
    // Must come before build(), which reads the field texts and the prompts from the loaded form.
    fields.load();
    build();
}

void TagEditSheet::build() {
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    headingLabel = new QLabel(heading());
    headingLabel->setObjectName(QStringLiteral("tagEditHeading"));
    QFont headline = headingLabel->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    headingLabel->setFont(headline);
    column->addWidget(headingLabel);
    // The note's pointer also serves as the flag that showsMultiTrackNote() reports, so it is set
    // only for two or more tracks.
    if (fields.tracks().size() >= 2) {
        multiNote = caption(L("Alleen velden die je wijzigt worden aangepast. Maak een veld leeg en typ niets om het "
                              "ongewijzigd te laten."));
        multiNote->setObjectName(QStringLiteral("tagEditMultiNote"));
        column->addWidget(multiNote);
    }

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto lineField = [this](TagEditForm::Field f, const QString& prompt) {
        auto* edit = new QLineEdit(fields[f]);
        edit->setPlaceholderText(prompt);
        // Registering the editor under its field number is what makes save() read it; a field left
        // out here would keep its opened text.
        lines[f] = edit;
        return edit;
    };
    const auto orElse = [](const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; };
    form->addRow(L("Titel"), lineField(TagEditForm::title, fields.placeholder(TagEditForm::title)));
    form->addRow(L("Artiest"), lineField(TagEditForm::artist, fields.placeholder(TagEditForm::artist)));
    form->addRow(L("Album"), lineField(TagEditForm::album, fields.placeholder(TagEditForm::album)));
    genre = new GenreField(orElse(fields.placeholder(TagEditForm::genre), L("Genre")));
    genre->setText(fields[TagEditForm::genre]);
    // The genre widget's inner line edit joins the same array, so save() treats it like the
    // others.
    lines[TagEditForm::genre] = genre->field();
    form->addRow(L("Genre"), genre);
    form->addRow(L("Jaar"), lineField(TagEditForm::year, fields.placeholder(TagEditForm::year)));
    // The prompt for differing tracks goes first; only when it is empty does the tempo's source or
    // the example appear.
    form->addRow(L("BPM"), lineField(TagEditForm::bpm, orElse(fields.placeholder(TagEditForm::bpm), fields.bpmHint())));

    auto* categoryRow = new QHBoxLayout;
    categoryRow->setSpacing(2);
    categoryRow->addWidget(
        lineField(TagEditForm::category, orElse(fields.placeholder(TagEditForm::category), L("Geen = muziek"))), 1,
        Qt::AlignVCenter);
    auto* chooser = new QToolButton;
    chooser->setIcon(SymbolIcon::icon(QStringLiteral("chevron.down"), grey(0.85)));
    chooser->setAutoRaise(true);
    chooser->setPopupMode(QToolButton::InstantPopup);
    chooser->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    chooser->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    categories = new QMenu(chooser);
    Theme::applyDarkScheme(categories);
    chooser->setMenu(categories);
    // Refilled at each opening, so categories added in the meantime show up. The direct call below
    // gives the menu its entries before it is first opened.
    connect(categories, &QMenu::aboutToShow, this, &TagEditSheet::fillCategoryMenu);
    fillCategoryMenu();
    categoryRow->addWidget(chooser, 0, Qt::AlignVCenter);
    form->addRow(L("Rubriek"), categoryRow);

    notes = new QPlainTextEdit(fields[TagEditForm::notes]);
    notes->setObjectName(QStringLiteral("tagEditNotes"));
    notes->setPlaceholderText(fields.placeholder(TagEditForm::notes));
    // Tab moves on to the next widget, as in the single-line fields, and is not typed into the
    // notes.
    notes->setTabChangesFocus(true);
    notes->installEventFilter(this);
    connect(notes->document(), &QTextDocument::contentsChanged, this, &TagEditSheet::fitNotes);
    form->addRow(L("Opmerkingen"), notes);
    column->addLayout(form);
    // The text was set before the signal was connected, so the first height has to be worked out
    // by hand.
    fitNotes();

    column->addWidget(caption(L("De wijzigingen gaan naar de Vorn-database en gaan vóór de tags in het bestand.")));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L("Annuleren"));
    cancel->setObjectName(QStringLiteral("tagEditCancel"));
    // Without this, Cancel would become the button that Enter presses whenever it has the focus.
    cancel->setAutoDefault(false);
    auto* store = new QPushButton(L("Bewaren"));
    store->setObjectName(QStringLiteral("tagEditSave"));
    store->setDefault(true);
    store->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 4px 14px; border-radius: 4px; }")
                             .arg(Theme::accent().name()));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(store, &QPushButton::clicked, this, &TagEditSheet::save);
    buttons->addWidget(cancel);
    buttons->addWidget(store);
    column->addLayout(buttons);
    lines[TagEditForm::title]->setFocus();
}

QString TagEditSheet::heading() const {
    const qsizetype n = fields.tracks().size();
    return n < 2 ? L("Tags bewerken") : L("Tags van %1 nummers").arg(n);
}

bool TagEditSheet::showsMultiTrackNote() const { return multiNote != nullptr; }

QLineEdit* TagEditSheet::field(TagEditForm::Field f) const { return f == TagEditForm::notes ? nullptr : lines[f]; }

void TagEditSheet::fillCategoryMenu() {
    // Clearing deletes the menu's own actions along with their connections, so refilling does not
    // make a choice fire twice. An entry only sets the field's text; the tracks change at save().
    categories->clear();
    connect(categories->addAction(L("Geen (muziek)")), &QAction::triggered, this,
            [this] { lines[TagEditForm::category]->setText(QString()); });
    categories->addSeparator();
    for (const QString& name : CategoryList::current())
        connect(categories->addAction(menuText(name)), &QAction::triggered, this,
                [this, name] { lines[TagEditForm::category]->setText(name); });
}

// From one line up to four; beyond that the notes scroll.
void TagEditSheet::fitNotes() {
    // A plain text document's layout gives its height in lines, not pixels, and wrapped lines
    // count too. Empty notes still have one line.
    const int lines = int(notes->document()->documentLayout()->documentSize().height());
    const int margins = int(notes->document()->documentMargin() * 2) + notes->frameWidth() * 2 + 2;
    notes->setVerticalScrollBarPolicy(lines > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // With a line spacing of 16 and margins of 12, six lines are held to four and give 4 * 16 + 12
    // = 76 pixels, with the scroll bar allowed.
    notes->setFixedHeight(std::clamp(lines, 1, 4) * notes->fontMetrics().lineSpacing() + margins);
}

bool TagEditSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == notes && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Return must stay a new line in the notes, so saving from there takes Control with
        // Return or the keypad's Enter. Returning true keeps the key from the editor.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TagEditSheet::save() {
    // The notes have no line edit, so the loop passes over them and they are read separately
    // below.
    for (int f = 0; f < TagEditForm::fieldCount; ++f)
        if (lines[f]) fields[TagEditForm::Field(f)] = lines[f]->text();
    fields[TagEditForm::notes] = notes->toPlainText();
    // The edit is made after every field is copied back, since makeEdit() compares the form's
    // texts and not the widgets. accept() comes last, so the callback has run before anyone hears
    // that the dialog finished.
    const TrackDatabase::TagEdit edit = fields.makeEdit();
    if (onSave) onSave(edit);
    accept();
}

} // namespace vorn
