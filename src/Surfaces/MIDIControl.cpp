#include "Surfaces/MIDIControl.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Actions/SurfaceActions.h"
#include "Playout/Station/Station.h"

#include "Audio/Devices/JackConnection.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <future>
#include <rtmidi/RtMidi.h>

namespace vorn {

namespace {

constexpr const char* clientName = "Vorn";
constexpr const char* portName = "Vorn ingang";

RtMidi::Api api(MIDIControl::Backend backend) {
    return backend == MIDIControl::Backend::alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// The library reports warnings (a source gone, no JACK server yet) through this; MIDI
// writes nothing to the log, and the state shows in the source list.
void quiet(RtMidiError::Type, const std::string&, void*) {}

} // namespace

// One source connected to an input port of its own.
struct MIDIControl::Input {
    std::unique_ptr<RtMidiIn> in;

    // The library's thread: packs the message and hands what it names to the main
    // thread, reading nothing of the controller. A delivery to a controller that is
    // gone by then is dropped with it.
    static void deliver(double, std::vector<unsigned char>* bytes, void* target) {
        if (!bytes || bytes->empty()) return;
        std::vector<MIDIMessage::Raw> raw =
            MIDIMessage::walk(MIDIMessage::words(bytes->data(), bytes->size()));
        if (raw.empty()) return;
        auto* control = static_cast<MIDIControl*>(target);
        QMetaObject::invokeMethod(
            control, [control, raw = std::move(raw)] { control->receive(raw); }, Qt::QueuedConnection);
    }
};

namespace {
std::atomic<MIDIControl*> sharedInstance{nullptr};
}

MIDIControl& MIDIControl::shared() {
    static MIDIControl* instance = [] {
        auto* made = new MIDIControl(Options{}); // lives for the whole run
        sharedInstance.store(made);
        return made;
    }();
    return *instance;
}

// The shared service's client is closed before the process ends, so the server
// frees what it keeps for it; one it cannot close in time is left to the end of the
// process, which must end all the same.
void MIDIControl::closeAtExit() {
    MIDIControl* control = sharedInstance.load();
    if (!control) return;
    if (control->backend == Backend::jack && !JackConnection::answering()) return;
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    control->libraryQueue.async([control, closed] {
        control->connected.clear();
        control->client.reset();
        closed->set_value();
    });
    done.wait_for(JackConnection::answerLimit);
}

MIDIControl::MIDIControl(Options options) : stationOf(std::move(options.station)) {
    backend = options.backend.value_or(QFileInfo::exists(QStringLiteral("/dev/snd/seq")) ? Backend::alsa
                                                                                         : Backend::jack);
    isEnabled = Settings::flag(Keys::enabled, true);
    if (const std::optional<QList<MIDIMapping>> read = keptMappings.read(&MIDIMapping::decode)) {
        mappingList = *read;
        save();
    }
    pollTimer.setInterval(pollMilliseconds);
    connect(&pollTimer, &QTimer::timeout, this, &MIDIControl::pollSources);
}

// The inputs go first: their threads stop before anything they may call on is gone.
MIDIControl::~MIDIControl() {
    libraryQueue.sync([this] {
        connected.clear();
        client.reset();
    });
}

Station& MIDIControl::station() const { return stationOf ? stationOf() : Station::shared(); }

void MIDIControl::start() {
    if (startRequested) return;
    startRequested = true;
    openIfWanted();
}

bool MIDIControl::wantsClient() const { return sourcesAsked || (isEnabled && !mappingList.isEmpty()); }

void MIDIControl::openIfWanted() {
    if (!startRequested || openQueued || !wantsClient()) return;
    openQueued = true;
    static const bool exitHookInstalled = std::atexit(closeAtExit) == 0;
    (void)exitHookInstalled;
    libraryQueue.async([this] { openClient(); });
}

void MIDIControl::openClient() {
    try {
        client = std::make_unique<RtMidiIn>(api(backend), clientName);
        client->setErrorCallback(&quiet, nullptr);
    } catch (const RtMidiError& error) {
        const QString text = L("MIDI kon niet starten (fout %1)").arg(int(error.getType()));
        QMetaObject::invokeMethod(this, [this, text] { setLastMessage(text); }, Qt::QueuedConnection);
        return;
    }
    connectOnQueue();
    QMetaObject::invokeMethod(
        this,
        [this] {
            isStarted = true;
            emit startedChanged();
            pollTimer.start();
        },
        Qt::QueuedConnection);
}

QStringList MIDIControl::listSources() const {
    QStringList names;
    if (!client) return names;
    const unsigned count = client->getPortCount();
    for (unsigned index = 0; index < count; ++index) {
        const QString name = QString::fromStdString(client->getPortName(index));
        names << (name.isEmpty() ? QStringLiteral("MIDI") : name);
    }
    return names;
}

void MIDIControl::wantSources() {
    sourcesAsked = true;
    openIfWanted();
}

void MIDIControl::connectSources() {
    if (!openQueued) {
        wantSources(); // connects the sources once open
        return;
    }
    libraryQueue.async([this] { connectOnQueue(); });
}

void MIDIControl::connectOnQueue() {
    if (!client) return;
    connected.clear();
    QStringList names;
    const unsigned count = client->getPortCount();
    for (unsigned index = 0; index < count; ++index) {
        QString name = QString::fromStdString(client->getPortName(index));
        if (name.isEmpty()) name = QStringLiteral("MIDI");
        auto input = std::make_unique<Input>();
        try {
            input->in = std::make_unique<RtMidiIn>(api(backend), clientName);
            input->in->setErrorCallback(&quiet, nullptr);
            input->in->ignoreTypes(false, false, false); // the word walk decides what counts
            input->in->setCallback(&Input::deliver, this);
            input->in->openPort(index, portName);
        } catch (const RtMidiError&) {
            continue; // a source that went while the list was read, or a port that could not be made
        }
        connected.push_back(std::move(input));
        names << name;
    }
    QMetaObject::invokeMethod(this, [this, names] { setSources(names); }, Qt::QueuedConnection);
}

void MIDIControl::pollSources() {
    if (pollQueued.exchange(true)) return;
    libraryQueue.async([this] {
        pollQueued = false;
        const QStringList names = listSources();
        QMetaObject::invokeMethod(
            this,
            [this, names] {
                if (names != sourceNames) connectSources();
            },
            Qt::QueuedConnection);
    });
}

void MIDIControl::setSources(const QStringList& names) {
    if (names == sourceNames) return;
    sourceNames = names;
    emit sourcesChanged();
}

void MIDIControl::setMappings(QList<MIDIMapping> value) {
    mappingList = std::move(value);
    save();
    emit mappingsChanged();
    openIfWanted();
}

void MIDIControl::setEnabled(bool value) {
    isEnabled = value;
    Settings::setFlag(Keys::enabled, value);
    emit enabledChanged();
    openIfWanted();
}

void MIDIControl::setLearning(std::optional<QUuid> id) {
    if (learningID == id) return;
    learningID = id;
    emit learningChanged();
}

void MIDIControl::setLastMessage(const QString& text) {
    if (lastText == text) return;
    lastText = text;
    emit lastMessageChanged();
}

void MIDIControl::addMapping() {
    const MIDIMapping mapping;
    QList<MIDIMapping> list = mappingList;
    list.append(mapping);
    setMappings(std::move(list));
    setLearning(mapping.id);
}

void MIDIControl::remove(const QUuid& id) {
    QList<MIDIMapping> list = mappingList;
    list.removeIf([&id](const MIDIMapping& mapping) { return mapping.id == id; });
    setMappings(std::move(list));
    if (learningID == id) setLearning(std::nullopt);
}

void MIDIControl::save() {
    // The first store after a start with an unreadable list keeps that list aside, so
    // the user's mappings are never lost without a trace.
    keptMappings.keepAside();
    Settings::setJson(Keys::mappings, MIDIMapping::encode(mappingList));
}

QString MIDIControl::noteName(int number) {
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    int index = number % 12;
    if (index < 0) index += 12;
    return QString::fromLatin1(names[index]) + QString::number(number / 12 - 1);
}

void MIDIControl::receive(const std::vector<MIDIMessage::Raw>& messages) {
    for (const MIDIMessage::Raw& raw : messages)
        if (const std::optional<MIDIMessage> message = MIDIMessage::from(raw)) handle(*message);
}

void MIDIControl::handle(const MIDIMessage& message) {
    setLastMessage(message.label());
    bool rising = false;
    if (message.type == MIDIMessage::Kind::controlChange) {
        int& previous = ccValues[message.channel * 128 + message.number]; // 0 when new
        rising = message.value >= 64 && previous < 64;
        previous = message.value;
    }

    if (learningID) {
        const auto learned =
            std::find_if(mappingList.cbegin(), mappingList.cend(),
                         [this](const MIDIMapping& mapping) { return mapping.id == *learningID; });
        if (learned != mappingList.cend()) {
            if (message.type == MIDIMessage::Kind::noteOff) return;
            const qsizetype index = learned - mappingList.cbegin();
            QList<MIDIMapping> list = mappingList;
            MIDIMapping& mapping = list[index];
            mapping.kind = message.type == MIDIMessage::Kind::noteOn          ? MIDIMapping::Kind::note
                           : message.type == MIDIMessage::Kind::controlChange ? MIDIMapping::Kind::cc
                                                                              : MIDIMapping::Kind::program;
            mapping.number = message.number;
            mapping.channel = message.channel;
            setMappings(std::move(list));
            setLearning(std::nullopt);
            return; // the learning message presses nothing
        }
    }

    if (!isEnabled) return;
    if (message.type == MIDIMessage::Kind::noteOff) return;
    if (message.type == MIDIMessage::Kind::controlChange && !rising) return;
    // The list may change while an action runs; the mappings of this message are those of now.
    const QList<MIDIMapping> list = mappingList;
    for (const MIDIMapping& mapping : list)
        if (mapping.matches(message)) SurfaceActions::press(SurfaceAction(mapping.action), station());
}

} // namespace vorn
