#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace vorn {

class MIDIControl;
struct MIDIMapping;

// The settings page "MIDI": MIDI control on or off, the sources and the last message, and
// the mappings with their actions, channels and learning. Everything lives in the MIDI
// input, which stores it itself.
class MIDISettings : public QWidget {
    Q_OBJECT
public:
    explicit MIDISettings(MIDIControl& midi, QWidget* parent = nullptr);

    static QString title(); // "MIDI"
    static QString symbol() { return QStringLiteral("pianokeys"); }

private:
    void showState();
    void showMappings();
    void edit(const QUuid& id, const std::function<void(MIDIMapping&)>& change);

    MIDIControl& midi;
    QCheckBox* enabled;
    QLabel* sources;
    QLabel* lastMessage;
    QVBoxLayout* rows;
    QList<QUuid> shown;
};

} // namespace vorn
