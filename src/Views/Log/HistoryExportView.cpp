/*
 * Offers a window-modal sheet that writes the played history of a span of days to a
 * semicolon-separated file. Data moves in two stages: reload() fetches the chosen days from the
 * database into `read`, and refresh() narrows that cached list through rows() to update the
 * summary and the export button. A date change needs a fresh fetch, while the music toggle and the
 * minimum only store their setting and refilter. Exporting takes the same filtered rows, turns
 * them into text with fileText() and reports the result in the sheet itself.
 */
#include "Views/Log/HistoryExportView.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/FileFolders.h"
#include "Core/Settings.h"
#include "Core/TimeFormat.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

constexpr qint64 defaultMinSeconds = 30;

// Whole seconds, halves away from zero; nothing for a value that is no number or does not
// fit 64 bits (playout never stores one).
std::optional<qint64> wholeSeconds(double seconds) {
    // The bound lies just under 2^63 (about 9.223e18), since llround has no defined result for a
    // value outside the 64-bit range.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) return std::nullopt;
    return std::llround(seconds);
}

// Gives an empty cell where no whole number can be made, so the row keeps its number of columns.
QString wholeText(double seconds) {
    const std::optional<qint64> whole = wholeSeconds(seconds);
    return whole ? QString::number(*whole) : QString();
}

// Tests with wholeSeconds() but formats the unrounded value; this cell is therefore blank exactly
// when the whole-seconds cell of the same value is.
QString clockText(double seconds) { return wholeSeconds(seconds) ? TimeFormat::clock(seconds) : QString(); }

// Builds one row of the file. The eleven fields must stay in the order of the names in
// headerLine(); a field added or moved here needs the same change there.
QString fileLine(const TrackDatabase::HistoryEntry& entry) {
    // Local time, because the range is also made of local days: an entry then carries a date that
    // lies within the days chosen.
    const QDateTime local = entry.started.toLocalTime();
    const QStringList fields{
        local.toString(QStringLiteral("dd-MM-yyyy")),
        local.toString(QStringLiteral("HH:mm:ss")),
        entry.artist,
        entry.title,
        entry.album,
        entry.year,
        wholeText(entry.played),
        clockText(entry.played),
        wholeText(entry.length),
        entry.isStream ? L("Stream") : entry.category,
        entry.isStream ? entry.path : QFileInfo(entry.path).fileName(),
    };
    QStringList quoted;
    for (const QString& field : fields) quoted << TrackDatabase::csvField(field);
    return quoted.join(QLatin1Char(';')) + QLatin1Char('\n');
}

QPushButton* smallButton(const QString& text) {
    auto* button = new QPushButton(text);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    button->setFont(font);
    return button;
}

QLabel* plainLabel(const QString& text = QString()) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

HistoryExportView::HistoryExportView(QWidget* parent) : HistoryExportView(TrackDatabase::shared(), parent) {}

// Widgets made here without a parent become children of the dialog once their layout hangs under
// `column`, and are deleted with it. The constructor does not read the history; showEvent() does
// that.
HistoryExportView::HistoryExportView(TrackDatabase& database, QWidget* parent)
    : QDialog(parent), database(database), fromEdit(wheelGuarded(new QDateEdit)), toEdit(wheelGuarded(new QDateEdit)),
      musicOnlyToggle(new QCheckBox), minSecondsStepper(wheelGuarded(new QSpinBox)), minSecondsLabel(plainLabel()),
      summaryText(plainLabel()), messageText(plainLabel()), exportAction(new QPushButton) {
    Theme::applyDarkScheme(this);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L("Speellijst exporteren"));
    setFixedWidth(520);
    // Held in a public member so that a caller can put another way of choosing in its place. The
    // folder is remembered only after a file was accepted, so cancelling leaves the next starting
    // folder as it was.
    chooseFile = [](QWidget* parent, const QString& proposed) {
        // A bare file name would open the panel in the working folder.
        const QString start = QDir(FileFolders::start(FileFolders::exported)).filePath(proposed);
        QFileDialog panel(parent, L("Speellijst exporteren"), start, L("CSV-bestanden (*.csv)"));
        panel.setAcceptMode(QFileDialog::AcceptSave);
        panel.setDefaultSuffix(QStringLiteral("csv"));
        panel.setWindowModality(Qt::WindowModal);
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
        FileFolders::remember(FileFolders::exported, panel.selectedFiles().first());
        return panel.selectedFiles().first();
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    QLabel* title = plainLabel(L("Speellijst exporteren"));
    QFont headline = title->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    title->setFont(headline);
    column->addWidget(title);

    const QDate today = Clock::now().toLocalTime().date();
    auto* dates = new QHBoxLayout;
    for (auto [edit, label] : {std::pair{fromEdit, L("Van")}, std::pair{toEdit, L("t/m")}}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        edit->setAccessibleName(label);
        QLabel* caption = plainLabel(label);
        caption->setBuddy(edit);
        dates->addWidget(caption);
        dates->addWidget(edit);
    }
    dates->addStretch(1);
    column->addLayout(dates);
    // addMonths keeps to the length of the month: from 31 March it gives the last day of February.
    // The dates are set before dateChanged is connected below, so these calls trigger no reload.
    fromEdit->setDate(today.addMonths(-1).isValid() ? today.addMonths(-1) : today);
    toEdit->setDate(today);

    auto* shortcuts = new QHBoxLayout;
    shortcuts->setSpacing(6);
    QPushButton* lastMonth = smallButton(L("Vorige maand"));
    QPushButton* thisMonth = smallButton(L("Deze maand"));
    QPushButton* lastQuarter = smallButton(L("Vorig kwartaal"));
    for (QPushButton* button : {lastMonth, thisMonth, lastQuarter}) {
        // A push button in a dialog is auto-default unless told otherwise, and Return would then
        // press whichever has the focus. Switched off here and on the close button, Return stays
        // with the export button.
        button->setAutoDefault(false);
        shortcuts->addWidget(button);
    }
    shortcuts->addStretch(1);
    column->addLayout(shortcuts);
    connect(lastMonth, &QPushButton::clicked, this, [this] { setMonth(-1); });
    connect(thisMonth, &QPushButton::clicked, this, [this] { setMonth(0); });
    connect(lastQuarter, &QPushButton::clicked, this, &HistoryExportView::setQuarter);

    musicOnlyToggle->setText(L("Alleen muziek (geen jingles, rubrieken of streams)"));
    musicOnlyToggle->setChecked(Settings::flag(Keys::musicOnly, true));
    column->addWidget(musicOnlyToggle);

    auto* stepperRow = new QHBoxLayout;
    minSecondsStepper->setRange(0, 120);
    minSecondsStepper->setSingleStep(5);
    // Clamped as a 64-bit value before the cast, so that a large stored number cannot wrap into
    // the range: 5000 becomes 120 and -3 becomes 0.
    minSecondsStepper->setValue(int(std::clamp<qint64>(Settings::integer(Keys::minSeconds, defaultMinSeconds), 0, 120)));
    stepperRow->addWidget(minSecondsLabel);
    stepperRow->addWidget(minSecondsStepper);
    stepperRow->addStretch(1);
    column->addLayout(stepperRow);

    colour(summaryText, Theme::darkPalette().color(QPalette::PlaceholderText));
    column->addWidget(summaryText);
    QFont small = messageText->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    messageText->setFont(small);
    messageText->setWordWrap(true);
    messageText->hide();
    column->addWidget(messageText);

    QLabel* note = plainLabel(L("De speellijst wordt bijgehouden vanaf versie 0.51. Bestand: CSV met puntkomma's (opent goed in Excel en Numbers)."));
    note->setWordWrap(true);
    note->setFont(small);
    colour(note, Theme::darkPalette().color(QPalette::PlaceholderText));
    column->addWidget(note);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton* close = new QPushButton(L("Sluiten"));
    close->setAutoDefault(false);
    bottom->addWidget(close);
    exportAction->setText(L("Exporteren…"));
    exportAction->setDefault(true);
    bottom->addWidget(exportAction);
    column->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well
    connect(exportAction, &QPushButton::clicked, this, &HistoryExportView::exportRows);

    // Connected only after the starting values are in place, so filling the controls neither reads
    // the database nor writes the settings back.
    connect(fromEdit, &QDateEdit::dateChanged, this, &HistoryExportView::reload);
    connect(toEdit, &QDateEdit::dateChanged, this, &HistoryExportView::reload);
    connect(musicOnlyToggle, &QCheckBox::toggled, this, [this](bool on) {
        Settings::setFlag(Keys::musicOnly, on);
        refresh();
    });
    connect(minSecondsStepper, &QSpinBox::valueChanged, this, [this](int seconds) {
        Settings::setInteger(Keys::minSeconds, seconds);
        refresh();
    });
    // `read` is still empty here, so this fills in the labels and leaves the export button
    // disabled until the first reload finds rows.
    refresh();
}

void HistoryExportView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
}

HistoryExportView::Range HistoryExportView::range() const { return {fromEdit->date(), toEdit->date()}; }

// Each setDate that really changes its date runs reload() through dateChanged. When both change,
// `read` first covers the new start with the old end, and the second reload settles it.
void HistoryExportView::setRange(const Range& range) {
    fromEdit->setDate(range.from);
    toEdit->setDate(range.to);
}

// Only the year and month of the shifted date count. For 31 March and offset -1 the reference
// falls at the end of February, the first day is 1 February, and the last is 1 March less one day,
// which is right in leap years too. A shift outside the valid dates falls back to the month of
// `today`.
HistoryExportView::Range HistoryExportView::month(const QDate& today, int offset) {
    const QDate reference = today.addMonths(offset).isValid() ? today.addMonths(offset) : today;
    const QDate first(reference.year(), reference.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

HistoryExportView::Range HistoryExportView::previousQuarter(const QDate& today) {
    // The integer division rounds down to the first month of the quarter: August gives 7 / 3 * 3 +
    // 1 = 7, so the result is 1 April to 30 June. In February the quarter starts on 1 January, and
    // the result is October to December of the year before.
    const QDate quarterStart(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    return {quarterStart.addMonths(-3), quarterStart.addDays(-1)};
}

void HistoryExportView::setMonth(int offset) { setRange(month(Clock::now().toLocalTime().date(), offset)); }

void HistoryExportView::setQuarter() { setRange(previousQuarter(Clock::now().toLocalTime().date())); }

// The end passed on is the start of the day after the chosen one, so the last day is covered in
// full, also when a clock change makes it shorter or longer than 24 hours.
void HistoryExportView::reload() {
    read = database.history(rangeStart(fromEdit->date()), rangeEnd(toEdit->date()));
    refresh();
}

QList<TrackDatabase::HistoryEntry> HistoryExportView::filtered(const QList<TrackDatabase::HistoryEntry>& entries,
                                                               bool musicOnly, qint64 minSeconds) {
    QList<TrackDatabase::HistoryEntry> kept;
    for (const TrackDatabase::HistoryEntry& entry : entries) {
        // Music is an entry without a category that is not a stream.
        if (musicOnly && (!entry.category.isEmpty() || entry.isStream)) continue;
        // Compares the unrounded time: with a minimum of 30, an entry of exactly 30 s stays and
        // one of 29.6 s goes, although that would be written as 30.
        if (entry.played < double(minSeconds)) continue;
        kept.append(entry);
    }
    return kept;
}

QList<TrackDatabase::HistoryEntry> HistoryExportView::rows() const {
    return filtered(read, musicOnlyToggle->isChecked(), minSecondsStepper->value());
}

// Adds the unrounded times, so the total can differ from the sum of the whole-seconds column:
// three rows of 10.4 s make 31.2 here and 10 each in the file. A value that wholeSeconds() refuses
// is left out of the sum, as it would spoil the total, but its row is still counted.
QString HistoryExportView::summary(const QList<TrackDatabase::HistoryEntry>& rows) {
    double played = 0;
    for (const TrackDatabase::HistoryEntry& entry : rows)
        if (wholeSeconds(entry.played)) played += entry.played;
    return L("%1 regels · %2 speeltijd").arg(rows.size()).arg(TimeFormat::clock(played));
}

// Dates with the year first make the files sort by period in a folder.
QString HistoryExportView::proposedName(const Range& range) {
    return L("Speellijst %1 tot %2.csv")
        .arg(range.from.toString(QStringLiteral("yyyy-MM-dd")), range.to.toString(QStringLiteral("yyyy-MM-dd")));
}

QString HistoryExportView::headerLine() {
    return L("Datum;Tijd;Artiest;Titel;Album;Jaar;Speelduur (s);Speelduur;Lengte (s);Rubriek;Bestand");
}

QByteArray HistoryExportView::fileText(const QList<TrackDatabase::HistoryEntry>& rows) {
    // The byte order mark must be the very first character; it lets a spreadsheet such as Excel
    // recognise the text as UTF-8 and show accented letters correctly.
    QString text = QChar(0xFEFF) + headerLine() + QLatin1Char('\n');
    for (const TrackDatabase::HistoryEntry& entry : rows) text += fileLine(entry);
    return text.toUtf8();
}

// Works on the cached `read` alone, so it is cheap enough to run at every step of the minimum.
// Whatever changes `read` or a filter has to call it, or the summary and the button go stale.
void HistoryExportView::refresh() {
    minSecondsLabel->setText(L("Korter dan %1 s gespeeld weglaten").arg(minSecondsStepper->value()));
    const QList<TrackDatabase::HistoryEntry> selected = rows();
    summaryText->setText(summary(selected));
    exportAction->setEnabled(!selected.isEmpty());
}

void HistoryExportView::showMessage(const QString& text, bool failed) {
    shownMessage = text;
    messageText->setText(text);
    colour(messageText, failed ? Theme::onAir() : Theme::ready());
    messageText->show();
    // The sheet grows by the message's wrapped lines, so the note under it stays in view.
    layout()->activate();
    // Wrapped labels make the height depend on the width, hence the question to the layout. The
    // sheet only grows; a shorter message later does not shrink it.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    if (height() < needed) resize(width(), needed);
}

void HistoryExportView::exportRows() {
    // Taken before the panel opens, so the file holds the rows that were selected when the export
    // began.
    const QList<TrackDatabase::HistoryEntry> selected = rows();
    if (selected.isEmpty()) return;
    const QString target = chooseFile ? chooseFile(this, proposedName(range())) : QString();
    if (target.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces the target only at commit(), so a failed
    // export leaves an existing file of that name as it was.
    QSaveFile file(target);
    const QByteArray text = fileText(selected);
    // The steps stop at the first failure, and a write of fewer bytes than asked counts as one.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!written) {
        // Not logged: the message in the sheet is the report.
        showMessage(L("Bewaren mislukt: %1").arg(file.errorString()), true);
        return;
    }
    const QString name = QFileInfo(target).fileName();
    showMessage(L("Bewaard: %1 (%2 regels)").arg(name).arg(selected.size()), false);
    AppLog::shared().log(AppLog::Kind::info, L("Speellijst geëxporteerd: %1").arg(name));
}

} // namespace vorn
