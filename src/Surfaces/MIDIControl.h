#pragma once

#include "Core/KeptSetting.h"
#include "Core/SerialQueue.h"
#include "Surfaces/MIDIMapping.h"
#include "Surfaces/MIDIMessage.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class RtMidiIn;

namespace vorn {

class Station;

// MIDI control: notes, controllers pushed past their middle and program changes press
// the actions of the user's mappings, and a mapping can learn its trigger from the next
// message. One input per source; the source list is polled, since the MIDI library
// tells of no changes. The library's client is opened only once something wants a
// port: a mapping while the feature is on, or the settings window asking for the
// sources (with JACK MIDI each client of the library is woken every period); once
// open it stays open, and it is closed when the process ends. Main thread; the library is opened, polled and connected on a
// queue of its own, since with JACK each of those calls waits for the server and a
// server that hangs must never hold up the main thread. The library's threads only
// pack the bytes and hand them over.
class MIDIControl : public QObject {
    Q_OBJECT
public:
    enum class Backend { alsa, jack }; // the ALSA sequencer, or JACK MIDI
    struct Options {
        std::optional<Backend> backend;    // empty: ALSA where /dev/snd/seq exists, else JACK
        std::function<Station&()> station; // empty: the shared station
    };
    struct Keys {
        static inline const QString enabled = QStringLiteral("midi.enabled");
        static inline const QString mappings = QStringLiteral("midi.mappings");
    };
    static constexpr int pollMilliseconds = 2000;

    static MIDIControl& shared();
    explicit MIDIControl(Options options);
    ~MIDIControl() override;

    const QList<MIDIMapping>& mappings() const { return mappingList; }
    void setMappings(QList<MIDIMapping> value); // stores the list
    bool enabled() const { return isEnabled; }
    void setEnabled(bool value); // stores the flag
    const QStringList& sources() const { return sourceNames; }
    const QString& lastMessage() const { return lastText; }
    const std::optional<QUuid>& learning() const { return learningID; }
    void setLearning(std::optional<QUuid> id);
    bool started() const { return isStarted; } // the library's client is open

    // Once; a second call does nothing. Opens the client (the outcome follows) when a
    // port is wanted, or as soon as one is.
    void start();
    // The settings window lists the sources: after start(), the client opens if it is not
    // open yet (which connects the sources); an open one is left as it is.
    void wantSources();
    // Also the settings window's refresh of the list, which wants the sources too.
    void connectSources();
    void addMapping();     // a new mapping that learns from the next message
    void remove(const QUuid& id);
    void save();

    // "C4" for 60, "C-1" for 0, "G9" for 127.
    static QString noteName(int number);

    // Main thread: the channel voice messages of one delivery, in arrival order.
    void receive(const std::vector<MIDIMessage::Raw>& messages);

signals:
    void mappingsChanged();
    void enabledChanged();
    void sourcesChanged();
    void lastMessageChanged();
    void learningChanged();
    void startedChanged();

private:
    struct Input;
    Station& station() const;
    void handle(const MIDIMessage& message);
    void pollSources();
    bool wantsClient() const;
    void openIfWanted();
    static void closeAtExit();
    // On the library's queue.
    void openClient();
    void connectOnQueue();
    QStringList listSources() const;
    void setLastMessage(const QString& text);
    void setSources(const QStringList& names);

    QList<MIDIMapping> mappingList;
    bool isEnabled = true;
    QStringList sourceNames;
    QString lastText = QStringLiteral("–");
    std::optional<QUuid> learningID;
    std::map<int, int> ccValues; // channel × 128 + controller → last value
    // A stored list that could not be read is kept aside by the first store.
    KeptSetting keptMappings{Keys::mappings, "MIDI-toewijzingen"};

    Backend backend;
    std::function<Station&()> stationOf;
    bool startRequested = false;
    bool openQueued = false;
    bool sourcesAsked = false; // the settings window asked for the sources
    bool isStarted = false;
    QTimer pollTimer;
    std::atomic<bool> pollQueued = false; // one poll at a time, however long the server takes
    // Touched on the library's queue only.
    std::unique_ptr<RtMidiIn> client; // lists the sources
    std::vector<std::unique_ptr<Input>> connected;
    SerialQueue libraryQueue{QStringLiteral("MIDI")};
};

} // namespace vorn
