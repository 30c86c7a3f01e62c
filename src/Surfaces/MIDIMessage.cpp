/*
 * Packs byte messages into 32-bit packet words and reads channel voice messages back out of such
 * words. The two directions share one bit layout: packet type in the top four bits, status and
 * channel in bits 16 to 23, then two seven-bit data bytes. On the way in, walk turns words into
 * raw fields, from names the kinds that can press an action, and label writes one out for display.
 * Nothing is kept between calls.
 */
#include "Surfaces/MIDIMessage.h"

#include "Core/AppLanguage.h"
#include "Surfaces/MIDIControl.h"

#include <algorithm>

namespace vorn {

namespace {

// Packet types as they stand in the top nibble of a word; walk switches on that same nibble.
constexpr uint32_t systemType = 1;
constexpr uint32_t channelVoiceType = 2;
constexpr uint32_t sysexType = 3;

// Data bytes after the status of a channel voice message.
int dataBytes(int status) { return status == 0xC0 || status == 0xD0 ? 1 : 2; }

// Data bytes after a system common or real-time status.
int systemDataBytes(int status) {
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

// SysEx in packets of up to six data bytes, each packet two words: the status nibble
// tells a whole message (0), its start (1), a middle part (2) or its end (3).
void appendSysex(std::vector<uint32_t>& words, const unsigned char* data, size_t length) {
    // Rounds up, with at least one packet so that an empty SysEx still gives a whole message with
    // count 0. Fourteen data bytes give (14 + 5) / 6 = 3 packets of 6, 6 and 2 bytes, with states
    // 1, 2 and 3.
    const size_t packets = std::max<size_t>(1, (length + 5) / 6);
    for (size_t p = 0; p < packets; ++p) {
        const size_t from = p * 6;
        const size_t count = std::min<size_t>(6, length - std::min(from, length));
        const uint32_t state = packets == 1 ? 0 : p == 0 ? 1 : p + 1 == packets ? 3 : 2;
        unsigned char bytes[6] = {};
        // Unused places stay zero; the mask keeps a set top bit out of the seven-bit data.
        for (size_t i = 0; i < count; ++i) bytes[i] = data[from + i] & 0x7F;
        words.push_back(sysexType << 28 | state << 20 | uint32_t(count) << 16 | uint32_t(bytes[0]) << 8 |
                        bytes[1]);
        words.push_back(uint32_t(bytes[2]) << 24 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 8 |
                        bytes[5]);
    }
}

} // namespace

// A channel message takes one word: the bytes 93 3C 64 (hex) become 0x20933C64. Bytes after the
// first message are not read.
std::vector<uint32_t> MIDIMessage::words(const unsigned char* bytes, size_t length) {
    std::vector<uint32_t> made;
    if (length == 0 || bytes[0] < 0x80) return made;
    const int status = bytes[0];
    if (status < 0xF0) {
        const int needed = dataBytes(status & 0xF0);
        if (int(length) < 1 + needed) return made;
        const uint32_t first = bytes[1] & 0x7F;
        const uint32_t second = needed == 2 ? bytes[2] & 0x7F : 0;
        made.push_back(channelVoiceType << 28 | uint32_t(status) << 16 | first << 8 | second);
    } else if (status == 0xF0) {
        // The F0 and the closing F7 are left out, since the packet state marks start and end;
        // without an F7 the data runs to the end of the bytes.
        size_t end = 1;
        while (end < length && bytes[end] != 0xF7) ++end;
        appendSysex(made, bytes + 1, end - 1);
    } else if (status != 0xF7) {
        const int needed = systemDataBytes(status);
        if (int(length) < 1 + needed) return made;
        const uint32_t first = needed >= 1 ? bytes[1] & 0x7F : 0;
        const uint32_t second = needed == 2 ? bytes[2] & 0x7F : 0;
        made.push_back(systemType << 28 | uint32_t(status) << 16 | first << 8 | second);
    }
    return made;
}

std::vector<MIDIMessage::Raw> MIDIMessage::walk(const std::vector<uint32_t>& words) {
    std::vector<Raw> found;
    const size_t count = std::min<size_t>(words.size(), 64);
    for (size_t at = 0; at < count;) {
        const uint32_t word = words[at];
        switch (word >> 28) {
        case channelVoiceType:
            // The reverse of the packing in words: 0x20933C64 gives status 0x90, channel 3, data
            // 60 and 100.
            found.push_back(
                {int(word >> 16 & 0xF0), int(word >> 16 & 0x0F), int(word >> 8 & 0x7F), int(word & 0x7F)});
            at += 1;
            break;
        // Two-word packets must be stepped over whole, or their second word would be taken for a
        // packet of its own. A packet cut off at the end just ends the loop.
        case 3:
        case 4:
            at += 2;
            break;
        case 5:
            at += 4;
            break;
        default:
            at += 1;
            break;
        }
    }
    return found;
}

std::optional<MIDIMessage> MIDIMessage::from(const Raw& raw) {
    switch (raw.status) {
    case 0x80:
        return MIDIMessage{Kind::noteOff, raw.channel, raw.data1, raw.data2};
    case 0x90:
        return MIDIMessage{raw.data2 == 0 ? Kind::noteOff : Kind::noteOn, raw.channel, raw.data1, raw.data2};
    case 0xB0:
        return MIDIMessage{Kind::controlChange, raw.channel, raw.data1, raw.data2};
    case 0xC0:
        return MIDIMessage{Kind::programChange, raw.channel, raw.data1, 0};
    default:
        return std::nullopt;
    }
}

// Channels and programs are stored from 0 but shown from 1; note and controller numbers are shown
// as stored.
QString MIDIMessage::label() const {
    switch (type) {
    case Kind::noteOn:
        return L("Noot %1 (%2) aan, velocity %3 · kanaal %4")
            .arg(number)
            .arg(MIDIControl::noteName(number))
            .arg(value)
            .arg(channel + 1);
    case Kind::noteOff:
        return L("Noot %1 uit · kanaal %2").arg(number).arg(channel + 1);
    case Kind::controlChange:
        return L("CC %1 = %2 · kanaal %3").arg(number).arg(value).arg(channel + 1);
    case Kind::programChange:
        return L("Program %1 · kanaal %2").arg(number + 1).arg(channel + 1);
    }
    return {};
}

} // namespace vorn
