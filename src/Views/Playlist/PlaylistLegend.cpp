/*
 * Builds ten small entries, each an icon beside a label, and places them by hand instead of with a
 * layout. One calculation, place, gives the rectangles for a width: heightForWidth and the size
 * hints take only its height, resizeEvent applies the rectangles. The entries' widths depend on
 * their texts, so retranslate sets the texts first and then lays out again.
 */
#include "Views/Playlist/PlaylistLegend.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Playlist/PlaylistRow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vorn {

namespace {

constexpr int groupSpacing = 14;

// The Dutch source of each entry's label, looked up at every change of language.
const char* const labels[] = {"speelt", "geladen",     "gespeeld (grijs)", "fout",      "eigen cue/overgang",
                              "stream", "voice track", "gekoppeld",        "intro (s)", "verwachte start"};

QWidget* symbol(const QString& name, const QColor& colour) {
    auto* icon = new QLabel;
    icon->setPixmap(SymbolIcon::icon(name, colour).pixmap(12, 12));
    return icon;
}

QWidget* monoText(const QString& text, int pixels, bool bold, const QColor& colour) {
    auto* label = new QLabel(text);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    setTextColor(label, colour);
    return label;
}

// The label starts empty and only remembers its number, which retranslate uses as an index into
// labels; it must therefore be 0 to 9.
QWidget* entry(QWidget* icon, int number) {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("legendEntry"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Narrower icons still take 16 pixels, so that the labels after them start at the same
    // distance.
    icon->setMinimumWidth(16);
    row->addWidget(icon, 0, Qt::AlignCenter);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("legendLabel"));
    label->setProperty("source", number);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(label);
    return holder;
}

} // namespace

constexpr int sideMargin = 10, topMargin = 5, lineSpacing = 4;

PlaylistLegend::PlaylistLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("legend"));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    const QColor secondary = Theme::darkPalette().color(QPalette::PlaceholderText);
    // The numbers follow the order of labels: an entry moved or added there needs its number
    // changed here too.
    first = {entry(new Badge(QStringLiteral("A"), Theme::onAir()), 0),
             entry(new Badge(QStringLiteral("B"), Theme::player(QStringLiteral("B"))), 1),
             entry(symbol(QStringLiteral("checkmark"), secondary), 2),
             entry(symbol(QStringLiteral("exclamationmark.triangle.fill"), PlaylistRow::errorRed()), 3)};
    second = {entry(symbol(QStringLiteral("waveform.path.ecg"), secondary), 4),
              entry(symbol(QStringLiteral("antenna.radiowaves.left.and.right"), secondary), 5),
              entry(symbol(QStringLiteral("mic.fill"), secondary), 6),
              entry(symbol(QStringLiteral("link"), PlaylistRow::linkBlue()), 7),
              entry(monoText(QStringLiteral("12"), 11, true, PlaylistRow::introAmber()), 8),
              entry(monoText(QStringLiteral("14:03"), 10, false, secondary), 9)};
    // The entries were made without a parent. This makes the legend their owner and lets
    // findChildren reach their labels, so it has to come before retranslate.
    for (QWidget* one : first + second) one->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &PlaylistLegend::retranslate);
    retranslate();
}

void PlaylistLegend::retranslate() {
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("legendLabel")))
        label->setText(L(labels[label->property("source").toInt()]));
    for (QWidget* one : first + second) one->adjustSize();
    updateGeometry();
    // Places the entries at once, as new texts need not bring a resize. The handler doesn't read
    // its argument, so null will do.
    resizeEvent(nullptr);
}

// Starts one spacing short, because the last entry has no gap after it. Entries of 50 and 60 give
// 20 - 14 + 64 + 74 = 144, which is 10 + 50 + 14 + 60 + 10.
int PlaylistLegend::oneLineWidth() const {
    int width = 2 * sideMargin - groupSpacing;
    for (const QWidget* one : first + second) width += one->sizeHint().width() + groupSpacing;
    return width;
}

PlaylistLegend::Placement PlaylistLegend::place(int width) const {
    Placement result;
    result.wrapped = oneLineWidth() > width;
    int x = sideMargin, y = topMargin, lineHeight = 0;
    const auto newLine = [&] {
        x = sideMargin;
        y += lineHeight + lineSpacing;
        lineHeight = 0;
    };
    const auto put = [&](const QList<QWidget*>& group) {
        for (const QWidget* one : group) {
            const QSize size = one->sizeHint();
            // The first entry of a line stays there even when it is too wide, which avoids an
            // empty line above it. At a width of 200, an entry of 45 at x 150 would end at 195,
            // past the margin at 190, and goes to the next line.
            if (x > sideMargin && x + size.width() > width - sideMargin) newLine();
            result.places.append(QRect(QPoint(x, y), size));
            x += size.width() + groupSpacing;
            lineHeight = std::max(lineHeight, size.height());
        }
    };
    put(first);
    if (result.wrapped) newLine();
    put(second);
    // With entries 16 high, one line takes 5 + 16 + 5 = 26 and two take 5 + 16 + 4 + 16 + 5 = 46.
    result.height = y + lineHeight + topMargin;
    return result;
}

QSize PlaylistLegend::sizeHint() const { return {oneLineWidth(), place(oneLineWidth()).height}; }

// Wide enough for the widest entry between the margins; the height is that of a single line, and
// heightForWidth gives the larger one for a narrow panel.
QSize PlaylistLegend::minimumSizeHint() const {
    int widest = 0;
    for (const QWidget* one : first + second) widest = std::max(widest, one->sizeHint().width());
    return {2 * sideMargin + widest, place(oneLineWidth()).height};
}

int PlaylistLegend::heightForWidth(int width) const { return place(width).height; }

void PlaylistLegend::resizeEvent(QResizeEvent*) {
    const Placement placement = place(width());
    const QList<QWidget*> all = first + second;
    // The rectangles match by position, since place handles the first group and then the second,
    // as this list does.
    for (int i = 0; i < int(all.size()); ++i) all[i]->setGeometry(placement.places[i]);
    // Parent layouts hear of a change of arrangement only, not of every resize, which could set
    // off another layout pass each time.
    if (placement.wrapped != wrapped) {
        wrapped = placement.wrapped;
        updateGeometry();
    }
}

void PlaylistLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.15f));
}

} // namespace vorn
