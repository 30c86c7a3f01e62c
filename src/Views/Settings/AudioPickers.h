#pragma once

#include "Audio/Devices/AudioDeviceManager.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QObject;

namespace vorn::AudioPickers {

// The interface and channel pickers of the audio pages, and the device lists they offer.

// What the pages list of the audio system, read off the main thread: a server that does
// not answer makes each call wait, which the window must not.
struct Devices {
    QList<AudioOutputDevice> outputs;
    QList<AudioInputDevice> inputs;
    std::optional<uint32_t> defaultOutput;
};
// Reads the lists on a worker and hands them to `done` on the main thread, unless
// `receiver` is gone by then.
void read(QObject* receiver, std::function<void(const Devices&)> done);

// The first channels of the stereo pairs of an interface of `channels` outputs: 0, 2, 4, …
// below channels − 1, and always the first pair.
QList<int> pairStarts(int channels);
QString pairLabel(int first); // "1 / 2" for 0

// Output channels of the listed device with that UID; 2 when it is not listed.
int outputChannels(const QList<AudioOutputDevice>& devices, const QString& uid);

// Fills an interface picker: `first` (the system default or no choice) with the empty
// value, then each listed device as "name (n uit)" by its UID, then "Niet aangesloten"
// for a stored UID that is not listed; the stored UID is selected.
void fillOutputs(QComboBox* picker, const QString& first, const QList<AudioOutputDevice>& devices,
                 const QString& stored);
// Fills a pair picker; a stored first channel that is no pair of the interface follows
// as one more entry when `keepStored` is set. The stored pair is selected.
void fillPairs(QComboBox* picker, int channels, int stored, bool keepStored);
// Fills the programme input's pickers: "Eerste beschikbare" and "name (n in)"; the pairs
// of its channels, an odd last channel on its own.
void fillInputs(QComboBox* picker, const QList<AudioInputDevice>& devices, const QString& stored);
void fillInputChannels(QComboBox* picker, int channels, int stored);

} // namespace vorn::AudioPickers
