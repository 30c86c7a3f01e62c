/*
 * Fills a panel with a heading, title, artist and optional intro line, and keeps the last item so
 * that the texts can be built again. showItem() stores the item and sets the lower three lines;
 * retranslate() asks the label function for the heading and replays the stored item. The
 * constructor ends with retranslate(), so a new box already shows its empty state.
 */
#include "Views/Editor/VoiceTrackItemBox.h"

#include "Core/AppLanguage.h"
#include "Views/Editor/VoiceTrackSteps.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace vorn {

VoiceTrackItemBox::VoiceTrackItemBox(Label text, bool intro, QWidget* parent)
    : RoundedPanel(Theme::panel(), 8, parent), label(std::move(text)), showsIntro(intro) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(3);
    heading = styledLabel(QString(), TextStyle::caption, true);
    title = new ElidedLabel;
    applyTextStyle(title, TextStyle::headline);
    artist = new ElidedLabel;
    makeSecondary(artist);
    // The constructor's bool parameter hides the member of the same name, hence `this->`.
    this->intro = styledLabel(QString(), TextStyle::caption);
    QFont bold = this->intro->font();
    bold.setBold(true);
    this->intro->setFont(bold);
    setTextColor(this->intro, QColor::fromRgbF(0.95f, 0.8f, 0.2f));
    for (QWidget* line : {static_cast<QWidget*>(heading), static_cast<QWidget*>(title),
                          static_cast<QWidget*>(artist), static_cast<QWidget*>(this->intro)})
        column->addWidget(line);
    column->addStretch(1);
    retranslate();
}

void VoiceTrackItemBox::showItem(const std::optional<PlaylistItem>& item) {
    shown = item;
    title->setFullText(item ? item->title : QStringLiteral("—"));
    artist->setFullText(item ? item->artist : QString());
    // No intro wanted, no item and an item without an intro all give nullopt, which empties and
    // hides the line.
    const std::optional<long long> seconds = item && showsIntro ? VoiceTrackSteps::introSeconds(*item) : std::nullopt;
    intro->setText(seconds ? L("Intro %1 s").arg(QLocale::c().toString(*seconds)) : QString());
    intro->setVisible(seconds.has_value());
}

void VoiceTrackItemBox::retranslate() {
    heading->setText(label());
    showItem(shown);
}

QString VoiceTrackItemBox::labelText() const { return heading->text(); }
QString VoiceTrackItemBox::titleText() const { return title->fullText(); }
QString VoiceTrackItemBox::artistText() const { return artist->fullText(); }
// isVisibleTo() asks whether the line would show along with the box, so this also works before the
// box is on screen.
QString VoiceTrackItemBox::introText() const { return intro->isVisibleTo(this) ? intro->text() : QString(); }

} // namespace vorn
