#pragma once

#include "Surfaces/MIDIMapping.h"

#include <QColor>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace vorn {

class ActionPicker;

// One MIDI mapping: the action it presses, its trigger (or the learn prompt while it is
// being learned), the channel, learn and delete. The row reports what the user chose; the
// page writes it into the mapping list.
class MIDIMappingRow : public QWidget {
    Q_OBJECT
public:
    explicit MIDIMappingRow(const QUuid& id, QWidget* parent = nullptr);

    void display(const MIDIMapping& mapping, bool learning);

signals:
    void actionChosen(const QString& code);
    void channelChosen(int channel);
    void learnPressed();
    void deletePressed();

private:
    ActionPicker* action;
    QLabel* trigger;
    QComboBox* channel;
    QPushButton* learn;
    QColor textColour;
};

} // namespace vorn
