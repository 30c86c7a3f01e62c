/*
 * Converts between an X-keys unit's key grid and the bytes of its reports: the readers take one
 * input report, the builders return bytes for the caller to send. Nothing is remembered between
 * calls, so a press or release shows only by comparing successive reports. A reader checks that
 * its byte exists before it looks at it.
 */
#include "Surfaces/XKeysReports.h"

#include <algorithm>

namespace vorn::XKeysReports {

namespace {

std::optional<int> signedByte(const QByteArray& report, std::optional<int> position) {
    if (!position || *position < 0 || *position >= report.size()) return std::nullopt;
    return int(static_cast<signed char>(report[*position]));
}

QByteArray bytes(std::initializer_list<unsigned char> values) {
    QByteArray made;
    for (const unsigned char value : values) made.append(char(value));
    return made;
}

} // namespace

int bitIndex(int col, int row) { return col * 8 + row; }

int keyNumber(const XKeysModel& model, int col, int row) { return row * model.cols + col; }

int padNumber(const XKeysModel& model, int col, int row, int startJingle, bool doubleCaps) {
    // With 10 columns and double caps, columns 4 and 5 of row 1 both give startJingle + 5 + 2.
    const int shift = doubleCaps ? 1 : 0;
    return startJingle + row * (model.cols >> shift) + (col >> shift);
}

std::optional<bool> keyDown(const QByteArray& report, int col, int row) {
    // Column 3, row 2 is bit 26, so bit 2 of byte 5.
    const int byte = 2 + bitIndex(col, row) / 8;
    if (byte >= report.size()) return std::nullopt;
    return (static_cast<unsigned char>(report[byte]) >> (bitIndex(col, row) % 8) & 1) != 0;
}

std::optional<int> jog(const QByteArray& report, const XKeysModel& model) {
    return signedByte(report, model.jog);
}

std::optional<int> shuttle(const QByteArray& report, const XKeysModel& model) {
    const std::optional<int> raw = signedByte(report, model.shuttle);
    if (!raw) return std::nullopt;
    return std::clamp(*raw, -7, 7);
}

QByteArray backlight(int index, Light state) {
    return bytes({0xB5, static_cast<unsigned char>(index), state});
}

QList<QByteArray> opening() { return {bytes({0xBA, 0x40}), bytes({0xBB, 0xFF, 0xFF})}; }

} // namespace vorn::XKeysReports
