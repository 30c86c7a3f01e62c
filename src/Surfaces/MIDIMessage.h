#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn {

// One decoded MIDI 1.0 channel message of the four kinds that can press an action.
struct MIDIMessage {
    enum class Kind { noteOn, noteOff, controlChange, programChange };

    Kind type = Kind::noteOn;
    int channel = 0; // 0…15
    int number = 0;  // note, controller or program number
    int value = 0;   // velocity or controller value; 0 for a program change
    bool operator==(const MIDIMessage&) const = default;

    // The message for display, in the interface language.
    QString label() const;

    // A channel voice message as the word walk finds it, before it is named.
    struct Raw {
        int status = 0; // upper nibble: 0x80 … 0xE0
        int channel = 0;
        int data1 = 0;
        int data2 = 0;
        bool operator==(const Raw&) const = default;
    };
    // Named; nothing for key pressure, channel pressure and pitch bend. A note on with
    // velocity 0 is a note off.
    static std::optional<MIDIMessage> from(const Raw& raw);

    // One byte message as Universal MIDI Packet words: channel voice as type 2, other
    // system messages as type 1, SysEx as type 3 packets. Bytes that make no whole
    // message (a data byte without status, a channel message cut short) give no words.
    static std::vector<uint32_t> words(const unsigned char* bytes, size_t length);
    // The channel voice messages among the words, in order; at most 64 words are read,
    // and words of other packet types are skipped by their size.
    static std::vector<Raw> walk(const std::vector<uint32_t>& words);
};

} // namespace vorn
