#pragma once

#include "Core/PlaylistItem.h"

#include "Views/Kit/RoundedPanel.h"

#include <functional>
#include <optional>

class QLabel;

namespace vorn {

class ElidedLabel;

// One side of the voice-track recorder's header: a label over an item's title and artist
// ("—" without an item) and, for the next item, the length of its intro.
class VoiceTrackItemBox : public RoundedPanel {
    Q_OBJECT
public:
    using Label = std::function<QString()>; // looked up again on a change of language
    VoiceTrackItemBox(Label label, bool showsIntro, QWidget* parent = nullptr);

    void showItem(const std::optional<PlaylistItem>& item);
    void retranslate();

    QString labelText() const;
    QString titleText() const;
    QString artistText() const;
    // Empty while no intro line shows.
    QString introText() const;

private:
    Label label;
    bool showsIntro;
    std::optional<PlaylistItem> shown;
    QLabel* heading = nullptr;
    ElidedLabel* title = nullptr;
    ElidedLabel* artist = nullptr;
    QLabel* intro = nullptr;
};

} // namespace vorn
