/*
 * Reads the audio device lists away from the main thread and turns them into combo box entries.
 * Each entry carries its value, a UID or a zero-based first channel, as item data, and the stored
 * setting is found again by that data, not by its label. The fill functions clear and rebuild a
 * picker with its signals blocked, so a refill does not look like a user's choice.
 */
#include "Views/Settings/AudioPickers.h"

#include "Core/AppLanguage.h"
#include "Core/SerialQueue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalBlocker>

namespace vorn::AudioPickers {

void read(QObject* receiver, std::function<void(const Devices&)> done) {
    // One queue, made on the first call and shared by all later ones.
    static SerialQueue worker(QStringLiteral("Vorn settings devices"));
    QPointer<QObject> guard(receiver);
    worker.async([guard, done = std::move(done)] {
        Devices devices{AudioDeviceManager::outputDevices(), AudioDeviceManager::inputDevices(),
                        AudioDeviceManager::defaultOutputDeviceID()};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, devices] {
                // Checked here on the main thread, at delivery, since the receiver may go while
                // the lists are being read.
                if (guard) done(devices);
            },
            Qt::QueuedConnection);
    });
}

QList<int> pairStarts(int channels) {
    // Six channels give end 5 and starts 0, 2, 4; five give end 4 and starts 0, 2, leaving out the
    // odd last channel.
    const int end = channels < 3 ? 1 : channels - 1;
    QList<int> starts;
    for (int first = 0; first < end; first += 2) starts << first;
    return starts;
}

QString pairLabel(int first) { return QStringLiteral("%1 / %2").arg(first + 1).arg(first + 2); }

int outputChannels(const QList<AudioOutputDevice>& devices, const QString& uid) {
    for (const AudioOutputDevice& device : devices)
        if (device.uid == uid) return device.outputChannels;
    return 2;
}

// Filling is the program's own doing: the pickers' signals of it are silenced.
void fillOutputs(QComboBox* picker, const QString& first, const QList<AudioOutputDevice>& devices,
                 const QString& stored) {
    const QSignalBlocker quiet(picker);
    picker->clear();
    picker->addItem(first, QString());
    // An empty stored UID means the first entry, so it never counts as missing.
    bool listed = stored.isEmpty();
    for (const AudioOutputDevice& device : devices) {
        picker->addItem(L("%1 (%2 uit)").arg(device.name).arg(device.outputChannels), device.uid);
        listed = listed || device.uid == stored;
    }
    if (!listed) picker->addItem(L("Niet aangesloten"), stored);
    picker->setCurrentIndex(picker->findData(stored));
}

void fillPairs(QComboBox* picker, int channels, int stored, bool keepStored) {
    const QSignalBlocker quiet(picker);
    picker->clear();
    const QList<int> starts = pairStarts(channels);
    for (const int first : starts) picker->addItem(pairLabel(first), first);
    if (keepStored && !starts.contains(stored)) picker->addItem(pairLabel(stored), stored);
    // Without keepStored, a stored start outside the pairs gives index −1, which leaves nothing
    // selected.
    picker->setCurrentIndex(picker->findData(stored));
}

void fillInputs(QComboBox* picker, const QList<AudioInputDevice>& devices, const QString& stored) {
    const QSignalBlocker quiet(picker);
    picker->clear();
    picker->addItem(L("Eerste beschikbare"), QString());
    for (const AudioInputDevice& device : devices)
        picker->addItem(L("%1 (%2 in)").arg(device.name).arg(device.inputChannels), device.uid);
    picker->setCurrentIndex(picker->findData(stored));
}

void fillInputChannels(QComboBox* picker, int channels, int stored) {
    const QSignalBlocker quiet(picker);
    picker->clear();
    // Three channels give "1 / 2" and "3"; zero still gives one entry, "1".
    for (int first = 0; first < std::max(channels, 1); first += 2)
        picker->addItem(first + 1 < channels ? pairLabel(first) : QString::number(first + 1), first);
    picker->setCurrentIndex(picker->findData(stored));
}

} // namespace vorn::AudioPickers
