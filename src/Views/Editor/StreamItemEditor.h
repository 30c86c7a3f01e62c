#pragma once

#include "Core/PlaylistItem.h"
#include "Views/Windows/AuxPanel.h"

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vorn {

class Station;

// An internet-stream item of the playlist: its name, how long it plays and how long it
// fades out at the end, stored through the station on "Bewaren".
class StreamItemEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumMinutes = 1440;
    static constexpr int maximumFadeOut = 15;

    StreamItemEditor(Station& station, PlaylistItem original, AuxClose close, QWidget* parent = nullptr);

    // What the form opens with: the minutes rounded (halves away from zero) and the seconds
    // from the fade-out marker to the end, both held to the steppers' ranges.
    static int minutesOf(const PlaylistItem& item);
    static int fadeOutOf(const PlaylistItem& item);

    QLineEdit* titleField() const { return title; }
    QSpinBox* minutesStepper() const { return minutes; }
    QSpinBox* fadeOutStepper() const { return fadeOut; }
    QPushButton* cancelButton() const { return cancelPress; }
    QPushButton* saveButton() const { return savePress; }

    void save();
    void cancel();

private:
    void build();
    void retranslate();
    void close();

    QPointer<Station> station;
    PlaylistItem original;
    AuxClose auxClose;
    QGroupBox* section = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* addressLabel = nullptr;
    QLineEdit* title = nullptr;
    QSpinBox* minutes = nullptr;
    QSpinBox* fadeOut = nullptr;
    QPushButton* cancelPress = nullptr;
    QPushButton* savePress = nullptr;
};

} // namespace vorn
