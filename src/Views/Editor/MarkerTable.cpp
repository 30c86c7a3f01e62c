/*
 * Shows the editor's markers as a grid with a row for each, with buttons to nudge, set and clear
 * them. The table holds no marker values itself: clicks change a copy of the editor's item and
 * give it back, or call the editor directly. The editor's signals lead to refresh(), which reads
 * everything again. build() must run first, because retranslate() and refresh() find each row by
 * its marker's enum value.
 */
#include "Views/Editor/MarkerTable.h"

#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Views/Editor/EditorView.h"
#include "Views/Kit/TextStyle.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

QString MarkerTable::markerText(MarkerKind kind, const PlaylistItem& item) {
    if (const std::optional<double> at = position(kind, item)) return TimeFormat::precise(*at);
    // An unset cue-out means the item runs to the end of the file, so it gets a word of its own
    // instead of a dash.
    return kind == MarkerKind::cueOut ? L("einde") : QStringLiteral("–");
}

bool MarkerTable::clearable(MarkerKind kind, const PlaylistItem& item) {
    // Cue-in always has a position, and clearing it means setting it to 0, so there is something
    // to clear only while it differs from 0.
    if (kind == MarkerKind::cueIn) return item.cueIn != 0;
    return position(kind, item).has_value();
}

void MarkerTable::nudge(MarkerKind kind, double by, PlaylistItem& item) {
    // An unset marker has nothing to move from and stays unset. Going through set() keeps its
    // limits: cue-in at 0.05 nudged by −0.1 stops at 0.
    if (const std::optional<double> at = position(kind, item)) set(kind, *at + by, item);
}

MarkerTable::MarkerTable(EditorView& editor, QWidget* parent) : QWidget(parent), editor(editor) {
    build();
    connect(&editor, &EditorView::itemChanged, this, &MarkerTable::refresh);
    connect(&editor, &EditorView::tapChanged, this, &MarkerTable::refresh);
    connect(&editor, &EditorView::suggestingChanged, this, &MarkerTable::refresh);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &MarkerTable::retranslate);
    // Fills in the texts build() left empty, and through refresh() the times and button states
    // too.
    retranslate();
}

void MarkerTable::build() {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    info = styledLabel(QString(), TextStyle::caption);
    stack->addWidget(info);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(12);
    // Changes a copy and hands it back whole, so the item is altered only through setItem(). The
    // click handlers capture this lambda by value, because it is local to build() and they outlive
    // it.
    const auto edit = [this](const std::function<void(PlaylistItem&)>& change) {
        PlaylistItem item = editor.item();
        change(item);
        editor.setItem(item);
    };
    for (MarkerKind kind : allMarkerKinds()) {
        Row made;
        // The enum value is the grid line, and the same value later indexes rows. That holds
        // because rows are appended in the order of allMarkerKinds().
        const int line = int(kind);
        auto* swatch = new QLabel;
        swatch->setFixedSize(10, 10);
        swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color(kind).name()));
        made.name = new QLabel;
        made.name->setFixedWidth(180);
        made.time = new QLabel;
        made.time->setFont(digits);
        made.time->setFixedWidth(84);
        made.time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        made.time->setContentsMargins(3, 0, 3, 0);
        made.earlier = new QPushButton(QStringLiteral("−0,1"));
        made.later = new QPushButton(QStringLiteral("+0,1"));
        made.set = new QPushButton;
        made.clear = new QPushButton;
        connect(made.earlier, &QPushButton::clicked, this, [edit, kind] { edit([kind](PlaylistItem& i) { nudge(kind, -0.1, i); }); });
        connect(made.later, &QPushButton::clicked, this, [edit, kind] { edit([kind](PlaylistItem& i) { nudge(kind, 0.1, i); }); });
        // Only the kind is passed on; where the marker lands is left to the editor, so this button
        // does not use edit().
        connect(made.set, &QPushButton::clicked, this, [this, kind] { editor.tapMarker(kind); });
        connect(made.clear, &QPushButton::clicked, this,
                [edit, kind] { edit([kind](PlaylistItem& i) { set(kind, std::nullopt, i); }); });
        int column = 0;
        for (QWidget* each : {static_cast<QWidget*>(swatch), static_cast<QWidget*>(made.name),
                              static_cast<QWidget*>(made.time), static_cast<QWidget*>(made.earlier),
                              static_cast<QWidget*>(made.later), static_cast<QWidget*>(made.set),
                              static_cast<QWidget*>(made.clear)})
            grid->addWidget(each, line, column++);
        // Only the intro row has this button, in column 7 after the shared widgets. The other
        // methods test the pointer before using it.
        if (kind == MarkerKind::intro) {
            made.suggest = new QPushButton;
            connect(made.suggest, &QPushButton::clicked, this, [this] { editor.suggestIntro(); });
            grid->addWidget(made.suggest, line, column);
        }
        rows.push_back(made);
    }
    // The column after the last button takes up the spare width, so the rows stay packed to the
    // left.
    grid->setColumnStretch(8, 1);
    stack->addLayout(grid);
}

bool MarkerTable::lit(MarkerKind kind) const { return editor.tapped() == kind; }

void MarkerTable::retranslate() {
    for (MarkerKind kind : allMarkerKinds()) {
        const Row& made = rows[size_t(kind)];
        made.name->setText(label(kind));
        made.set->setText(L("Op cursor  Ctrl+") + key(kind));
        made.set->setToolTip(L("Zet op de cursor, of tijdens afspelen op de afspeelpositie (tikken)"));
        made.clear->setText(L("Wis"));
        if (made.suggest) made.suggest->setToolTip(L("Zoekt waar de zang inzet (schatting; luister het na)"));
    }
    // The info line, the word for an unset cue-out and the suggest button's text depend on the
    // language too, and are set there.
    refresh();
}

void MarkerTable::refresh() {
    const PlaylistItem& item = editor.item();
    if (editor.tapInfo()) {
        info->setText(*editor.tapInfo());
        info->setStyleSheet(QStringLiteral("color: rgb(242, 204, 51);"));
    } else {
        info->setText(L("Tikken: speel af en druk Ctrl+1–Ctrl+6 op het juiste moment (Ctrl+3 = einde intro). Stil: "
                        "op de cursor."));
        // Takes away the yellow of an earlier tap message, which would otherwise stay on the hint.
        info->setStyleSheet(QString());
        makeSecondary(info);
    }
    for (MarkerKind kind : allMarkerKinds()) {
        const Row& made = rows[size_t(kind)];
        made.time->setText(markerText(kind, item));
        QColor light = color(kind);
        light.setAlphaF(0.45f);
        // Marks the time of the tapped marker with its own colour. The 115 is 0.45 of 255,
        // rounded. The empty style for the other rows removes the mark from the one lit before.
        made.time->setStyleSheet(lit(kind) ? QStringLiteral("background: rgba(%1,%2,%3,115); border-radius: 3px;")
                                                 .arg(light.red())
                                                 .arg(light.green())
                                                 .arg(light.blue())
                                           : QString());
        // Nudging an unset marker does nothing, so its buttons are disabled; setting it stays
        // possible.
        const bool isSet = position(kind, item).has_value();
        made.earlier->setEnabled(isSet);
        made.later->setEnabled(isSet);
        made.clear->setEnabled(clearable(kind, item));
        if (made.suggest) {
            made.suggest->setText(editor.suggesting() ? L("Bezig…") : L("Voorstel"));
            // Blocked while a suggestion is being worked out, so a click cannot ask for a second
            // one meanwhile.
            made.suggest->setEnabled(!editor.suggesting());
        }
    }
}

} // namespace vorn
