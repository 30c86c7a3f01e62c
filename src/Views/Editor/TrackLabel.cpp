/*
 * Shows a playlist item's names, times, gain, speed and fade shape, and lets the user change the
 * last three. Static rules turn the item's fields into shown values and back, with a default
 * stored as an absent value. Edits follow one path: edit() reads the item from the binding,
 * changes it, writes it back and calls refresh(), which fills the controls while showing is set so
 * that the sliders do not write again. Loudness runs asynchronously: normalizeLoudness() sets
 * running and starts the measurement, and measuredArrived() clears it and applies the result.
 */
#include "Views/Editor/TrackLabel.h"

#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Library/TrackDatabase.h"
#include "Views/Editor/EditorStyle.h"
#include "Views/Kit/DepthPanel.h"
#include "Views/Kit/ElidedComboBox.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/InsetBox.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// The sliders are whole numbers: hundredths of a dB and ten-thousandths of the rate, so
// that the binding's own rounding decides the stored step.
constexpr int levelScale = 100;
constexpr int speedScale = 10000;

// Not-a-number and both infinities become 0, so that sums and texts built on an item's times stay
// finite.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

// The rate that turns file time into air time. The negated comparison also catches not-a-number,
// which gives 0.5, so a division by this rate never meets zero.
double rateOf(const PlaylistItem& item) {
    const double value = item.speed.value_or(1.0);
    if (!(value >= 0.5)) return 0.5;
    return std::min(value, 2.0);
}

// A cue-out past the file's end is cut to the duration. The result may still lie before the
// cue-in, so a caller that needs a length must hold it to 0 itself.
double endOf(const PlaylistItem& item) {
    const double duration = finite(item.duration);
    return item.cueOut ? std::min(duration, finite(*item.cueOut)) : duration;
}

// The C locale gives a decimal point whatever the interface language; loudnessText() swaps it for
// a comma afterwards.
QString fixed(double value, int decimals) { return QLocale::c().toString(finite(value), 'f', decimals); }

// "%+.1f": a sign also before zero and positive numbers.
QString signedTenths(double value) {
    const QString digits = fixed(value, 1);
    return digits.startsWith(QLatin1Char('-')) ? digits : QLatin1Char('+') + digits;
}

QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont monospaced(int pixels, QFont::Weight weight = QFont::Normal) {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixels, weight);
}

} // namespace

// MARK: the rules

double TrackLabel::gainValue(const PlaylistItem& item) { return finite(item.gainDB.value_or(0)); }

// Doubling before rounding gives the half steps: 1.3 becomes 2.6, then 3, and is stored as 1.5. A
// value of 0.2 rounds to 0 and clears the field, which gainValue() reads back as 0.
void TrackLabel::writeGain(PlaylistItem& item, double value) {
    const double stepped = std::round(finite(value) * 2) / 2;
    if (std::fabs(stepped) < 0.05) item.gainDB.reset();
    else item.gainDB = stepped;
}

// Unlike rateOf(), this does not hold the speed to 0.5…2; only a value that is no finite number is
// replaced, by 1.
double TrackLabel::speedValue(const PlaylistItem& item) {
    const double value = item.speed.value_or(1.0);
    return std::isfinite(value) ? value : 1.0;
}

// 1.237 is stored as 1.24, while 1.004 rounds to 1 and clears the field. The neighbouring steps
// lie 0.01 away from 1, so the tolerance of 0.005 catches no other step.
void TrackLabel::writeSpeed(PlaylistItem& item, double value) {
    const double stepped = std::round((std::isfinite(value) ? value : 1.0) * 100) / 100;
    if (std::fabs(stepped - 1) < 0.005) item.speed.reset();
    else item.speed = stepped;
}

FadeShape TrackLabel::shapeValue(const PlaylistItem& item) { return item.fadeShape.value_or(FadeShape::sCurve); }

void TrackLabel::writeShape(PlaylistItem& item, FadeShape shape) {
    if (shape == FadeShape::sCurve) item.fadeShape.reset();
    else item.fadeShape = shape;
}

// The limits come before the rounding, and the test for none comes last, on the rounded value: 15
// gives 12, 3.14 gives 3.1 and 0.04 gives none. These tenths are finer than the half steps of
// writeGain().
std::optional<double> TrackLabel::storedGain(double gain) {
    if (!(gain >= -24)) gain = -24; // also no number
    if (gain >= 12) gain = 12;
    gain = std::round(gain * 10) / 10;
    if (std::fabs(gain) < 0.05) return std::nullopt;
    return gain;
}

// A peak of 0.5 lies 6.02 dB below full scale; less the 1 dB of headroom that gives 5.02, stored
// as 5.0. The threshold keeps the logarithm away from zero, and its negated form also rejects
// not-a-number.
void TrackLabel::normalizeToPeak(PlaylistItem& item, const WaveformData& wave) {
    const double peak = wave.peak(finite(item.cueIn), endOf(item));
    if (!(peak > 0.0001)) return;
    item.gainDB = storedGain(-20 * std::log10(peak) - 1);
}

void TrackLabel::applyLoudness(PlaylistItem& item, const Loudness::Result& measured) {
    item.gainDB = storedGain(Loudness::normalizationGain(measured));
}

// Lengths are shown in air time, so file seconds are divided by the rate: a fade-in of 3 s at
// speed 1.5 reads 2.00 s. The fade-in is stored as a length, the fade-out as a position in the
// file, hence the subtraction from the end.
QString TrackLabel::details(const PlaylistItem& item) {
    const double rate = rateOf(item);
    QStringList lines;
    if (item.fadeIn && *item.fadeIn > 0)
        lines << QStringLiteral("fade-in ") + fixed(*item.fadeIn / rate, 2) + QStringLiteral(" s");
    const double end = endOf(item);
    if (item.fadeOut && end > *item.fadeOut)
        lines << QStringLiteral("fade-out ") + fixed((end - *item.fadeOut) / rate, 2) + QStringLiteral(" s");
    // A cue-in after the end counts as a duration of 0 rather than a negative one.
    lines << L("duur %1").arg(TimeFormat::clock(std::max(0.0, end - finite(item.cueIn)) / rate, true));
    return lines.join(QLatin1Char('\n'));
}

QString TrackLabel::badgeText(const PlaylistItem& item) { return signedTenths(gainValue(item)) + QStringLiteral("dB"); }

QString TrackLabel::levelText(const PlaylistItem& item) { return signedTenths(gainValue(item)) + QStringLiteral(" dB"); }

QString TrackLabel::speedText(const PlaylistItem& item) { return fixed(rateOf(item), 2) + QStringLiteral("×"); }

QString TrackLabel::loudnessText(const std::optional<Loudness::Result>& measured) {
    if (!measured) return L("Luidheid: niet gemeten");
    return L("Gemeten %1").arg(fixed(measured->lufs, 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
                                QStringLiteral(" LUFS"));
}

// MARK: the header

TrackLabel::TrackLabel(ItemBinding item, std::optional<WaveformData> wave, QColor color, std::optional<QString> title,
                       QWidget* parent)
    : QWidget(parent), binding(std::move(item)), waveform(std::move(wave)), laneColor(std::move(color)),
      title(std::move(title)) {
    // The order matters: build() creates the widgets that retranslate() and refresh() use without
    // a null check, and leaves most of their texts empty. The watcher is connected before any
    // future is set, so no finished signal is missed.
    build();
    connect(&measurement, &QFutureWatcherBase::finished, this, &TrackLabel::measuredArrived);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &TrackLabel::retranslate);
    retranslate();
}

void TrackLabel::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    // The title block and the item's names.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* block = new DepthPanel(EditorStyle::header(), 4);
    block->setMinimumWidth(62); // wider only where a translation needs it
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(4, 4, 4, 4); // "VOLGEND" keeps clear of the panel's edges
    blockColumn->setSpacing(2);
    auto* nowRow = new QHBoxLayout;
    nowRow->setSpacing(3);
    auto* speaker = new QLabel;
    speaker->setPixmap(SymbolIcon::icon(QStringLiteral("speaker.wave.2.fill"), grey(1, 0.85)).pixmap(9, 9));
    now = new QLabel;
    now->setFont(sized(font(), 10, QFont::Bold));
    now->setStyleSheet(QStringLiteral("color: rgba(255,255,255,217);"));
    nowRow->addStretch(1);
    nowRow->addWidget(speaker);
    nowRow->addWidget(now);
    nowRow->addStretch(1);
    blockColumn->addLayout(nowRow);
    titleShown = new QLabel(this->title.value_or(QStringLiteral("1")));
    // Plain text keeps a title that looks like markup from being rendered as rich text.
    titleShown->setTextFormat(Qt::PlainText);
    titleShown->setFont(sized(font(), 30, QFont::Black));
    titleShown->setAlignment(Qt::AlignCenter);
    titleShown->setStyleSheet(QStringLiteral("color: white;"));
    blockColumn->addWidget(titleShown, 0, Qt::AlignHCenter);
    auto* bar = new QWidget;
    bar->setFixedHeight(3);
    // A plain child widget does not paint its palette's window colour unless this is set; without
    // it the bar would not show the lane colour.
    bar->setAutoFillBackground(true);
    QPalette barColour = bar->palette();
    barColour.setColor(QPalette::Window, laneColor);
    bar->setPalette(barColour);
    blockColumn->addWidget(bar); // under the title's lower edge, clear of its letter
    auto* well = new InsetBox(3);
    auto* wellRow = new QHBoxLayout(well);
    wellRow->setContentsMargins(5, 1, 5, 1);
    badge = new QLabel;
    badge->setFont(monospaced(11, QFont::Bold));
    badge->setStyleSheet(QStringLiteral("color: white;"));
    wellRow->addWidget(badge);
    blockColumn->addWidget(well, 0, Qt::AlignHCenter);
    titleRow->addWidget(block, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    artist = new ElidedLabel;
    artist->setFont(sized(font(), 13, QFont::DemiBold));
    itemTitle = new ElidedLabel;
    itemTitle->setFont(sized(font(), 12));
    itemTitle->setMaximumLines(2);
    itemTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    itemTitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,204);"));
    names->addWidget(artist);
    names->addWidget(itemTitle);
    titleRow->addLayout(names, 1);
    column->addLayout(titleRow);

    detailsShown = new QLabel;
    detailsShown->setTextFormat(Qt::PlainText);
    detailsShown->setFont(sized(font(), 10));
    makeSecondary(detailsShown);
    column->addWidget(detailsShown);

    // Level and speed: a slider each, the value beside it reset by a double click.
    const auto sliderRow = [&](QLabel*& name, QSlider*& slider, QLabel*& shown, int low, int high) {
        // The pointer parameters are references, so each call fills the members for its own row.
        // The fixed widths of name and value keep both sliders aligned and their length steady
        // while the digits change.
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        name = new QLabel;
        name->setFont(sized(font(), 10));
        name->setFixedWidth(44);
        makeSecondary(name);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(low, high);
        slider->setAttribute(Qt::WA_MacSmallSize);
        shown = new QLabel;
        shown->setFont(monospaced(10));
        shown->setFixedWidth(50);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Labels have no double-click signal; eventFilter() catches the event and resets the
        // value.
        shown->installEventFilter(this);
        row->addWidget(name);
        row->addWidget(slider, 1);
        row->addWidget(shown);
        column->addLayout(row);
    };
    // Level runs from -2400 to 1200 and speed from 8000 to 12500. A stored value outside these
    // ranges is only shown at the slider's limit, not changed.
    sliderRow(levelName, level, levelShown, -24 * levelScale, 12 * levelScale);
    sliderRow(speedName, speed, speedShown, int(0.8 * speedScale), int(1.25 * speedScale));
    connect(level, &QSlider::valueChanged, this, [this](int value) {
        // A drag to 130 means 1.3 dB and is stored as 1.5; the refresh in edit() then moves the
        // handle to the stored step. That move emits valueChanged again, which showing stops here.
        if (!showing) edit([value](PlaylistItem& item) { writeGain(item, double(value) / levelScale); });
    });
    connect(speed, &QSlider::valueChanged, this, [this](int value) {
        if (!showing) edit([value](PlaylistItem& item) { writeSpeed(item, double(value) / speedScale); });
    });

    auto* shapeRow = new QHBoxLayout;
    shapeRow->setSpacing(4);
    shape = new ElidedComboBox;
    shape->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // the room "Normaliseer" leaves
    shape->setFont(sized(font(), 10)); // the smallest controls, as the rows beside them
    // A shape's index in the box is its place in allFadeShapes(); the handler below, retranslate()
    // and refresh() all rely on that same order.
    for (FadeShape each : allFadeShapes()) shape->addItem(label(each));
    // activated comes only from a choice by the user, not from setCurrentIndex(), so this handler
    // needs no check of showing.
    connect(shape, &QComboBox::activated, this, [this](int index) {
        edit([index](PlaylistItem& item) { writeShape(item, allFadeShapes().value(index)); });
    });
    // Tool buttons: as wide as their words, where a push button takes 80 points for "LUFS".
    normalizePress = new QToolButton;
    normalizePress->setFont(shape->font());
    connect(normalizePress, &QToolButton::clicked, this, &TrackLabel::normalize);
    shapeRow->addWidget(shape, 1);
    shapeRow->addWidget(normalizePress);
    column->addLayout(shapeRow);

    auto* loudnessRow = new QHBoxLayout;
    loudnessRow->setSpacing(4);
    loudnessPress = new QToolButton;
    loudnessPress->setFont(shape->font());
    connect(loudnessPress, &QToolButton::clicked, this, &TrackLabel::normalizeLoudness);
    loudnessShown = new ElidedLabel;
    loudnessShown->setFont(sized(font(), 9));
    makeSecondary(loudnessShown);
    loudnessRow->addWidget(loudnessPress);
    loudnessRow->addWidget(loudnessShown, 1);
    column->addLayout(loudnessRow);
    column->addStretch(1);
}

void TrackLabel::retranslate() {
    // Only the title "B" marks the next item; another title, or none at all, reads as the current
    // one.
    now->setText(title == QStringLiteral("B") ? L("VOLGEND") : L("NU"));
    levelName->setText(L("Niveau"));
    levelShown->setToolTip(L("Dubbelklik = 0 dB"));
    speedName->setText(L("Snelheid"));
    speedShown->setToolTip(L("Dubbelklik = 1,00× (toonhoogte blijft gelijk)"));
    shape->setToolTip(L("Vorm van de fades"));
    for (int i = 0; i < shape->count(); ++i) shape->setItemText(i, label(allFadeShapes().value(i)));
    normalizePress->setText(L("Normaliseer"));
    normalizePress->setToolTip(L("Niveau zo zetten dat de hoogste piek tussen S en E op −1 dBFS komt"));
    const QString defaultTarget =
        QString::number(Loudness::defaultTarget).replace(QLatin1Char('-'), QChar(0x2212));
    loudnessPress->setToolTip(
        L("Meet de luidheid tussen S en E en zet het niveau op de doelwaarde (Instellingen → "
          "Playout, standaard %1 LUFS)")
            .arg(defaultTarget));
    // The details, the loudness text and the busy button also hold translated words, so they are
    // filled again in the new language.
    refresh();
}

// Without showing, setting the sliders would write the item back through their coarser steps: a
// normalised gain of 3.1 dB would become 3.0 just by being displayed. Keep every slider update
// between the two assignments.
void TrackLabel::refresh() {
    const PlaylistItem item = binding.read();
    showing = true;
    badge->setText(badgeText(item));
    artist->setFullText(item.artist.isEmpty() ? QStringLiteral(" ") : item.artist);
    itemTitle->setFullText(item.title);
    detailsShown->setText(details(item));
    // gainValue() has already replaced not-a-number, which std::clamp would let through to the
    // rounding. The label beside the slider shows the gain without this limit.
    level->setValue(int(std::lround(std::clamp(gainValue(item), -24.0, 12.0) * levelScale)));
    levelShown->setText(levelText(item));
    speed->setValue(int(std::lround(std::clamp(speedValue(item), 0.8, 1.25) * speedScale)));
    speedShown->setText(speedText(item));
    shape->setCurrentIndex(int(allFadeShapes().indexOf(shapeValue(item))));
    normalizePress->setEnabled(waveform.has_value());
    loudnessPress->setText(running ? L("Meten…") : QStringLiteral("LUFS"));
    loudnessPress->setEnabled(!running);
    loudnessShown->setFullText(loudnessText(lastMeasured));
    showing = false;
}

// Taking the peaks away disables the peak button through refresh(); giving new ones enables it but
// leaves the gain alone.
void TrackLabel::setWave(std::optional<WaveformData> wave) {
    waveform = std::move(wave);
    refresh();
}

// The item is read anew for each change, so a change made elsewhere since the last refresh is
// kept. The change runs before this returns, so callers may capture locals by reference.
void TrackLabel::edit(const std::function<void(PlaylistItem&)>& change) {
    PlaylistItem item = binding.read();
    change(item);
    binding.write(item);
    refresh();
}

bool TrackLabel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == levelShown) edit([](PlaylistItem& item) { item.gainDB.reset(); });
        else if (watched == speedShown) edit([](PlaylistItem& item) { item.speed.reset(); });
        else return QWidget::eventFilter(watched, event);
        // The double click is consumed here and does not reach the label.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TrackLabel::normalize() {
    // The method is public, so it can be called while the button is disabled for lack of peaks.
    if (!waveform) return;
    edit([this](PlaylistItem& item) { normalizeToPeak(item, *waveform); });
}

// One measurement at a time: a second call is ignored until measuredArrived() clears running. The
// flag is set before refresh() and the signal, so that the button and any listener asking
// measuring() see the busy state.
void TrackLabel::normalizeLoudness() {
    if (running) return;
    const PlaylistItem item = binding.read();
    running = true;
    refresh();
    emit measuringChanged();
    measurement.setFuture(Loudness::measureAsync(item.url, finite(item.cueIn), endOf(item)));
}

// The item as it is now takes the gain; the range is the one measured at the press.
void TrackLabel::measuredArrived() {
    const std::optional<Loudness::Result> result = measurement.result();
    // Cleared before either refresh below, or the button would stay disabled with its busy text.
    running = false;
    if (result) {
        // Set before edit(), whose refresh shows it. A measurement without a result leaves both
        // the previous reading and the gain as they were.
        lastMeasured = result;
        const PlaylistItem item = binding.read();
        TrackDatabase::shared().updateLoudness(item.url.toLocalFile(), result->lufs, std::nullopt);
        edit([&result](PlaylistItem& changed) { applyLoudness(changed, *result); });
    } else {
        refresh();
    }
    // Sent last, when measuring() is false and the new gain is already in the item.
    emit measuringChanged();
}

} // namespace vorn
