/*
 * Translates between key images or key states and the raw byte reports of the keypad, without
 * doing any device access itself.
 */
#include "Surfaces/StreamDeckReports.h"

#include <algorithm>

namespace vorn::StreamDeckReports {

QList<QByteArray> image(const QByteArray& jpeg, int key) {
    // The key number has to fit the single byte at offset 2.
    if (jpeg.isEmpty() || key < 0 || key > 255) return {};
    QList<QByteArray> reports;
    for (qsizetype from = 0, piece = 0; from < jpeg.size(); from += imagePayload, ++piece) {
        // An image of 2500 bytes gives pieces of 1016, 1016 and 468, and only the third is marked
        // last. Length and piece number go low byte first: 468 becomes 0xD4, 0x01.
        const qsizetype length = std::min<qsizetype>(imagePayload, jpeg.size() - from);
        const bool last = from + length >= jpeg.size();
        // Reports keep their full size, so a short last piece is followed by zeros.
        QByteArray report(imageReportSize, '\0');
        report[0] = 0x02;
        report[1] = 0x07;
        report[2] = char(key);
        report[3] = last ? 1 : 0;
        report[4] = char(length & 0xFF);
        report[5] = char(length >> 8);
        report[6] = char(piece & 0xFF);
        report[7] = char((piece >> 8) & 0xFF);
        std::copy_n(jpeg.constData() + from, length, report.data() + 8);
        reports.append(report);
    }
    return reports;
}

QByteArray brightness() {
    QByteArray report(32, '\0');
    report[0] = 0x03;
    report[1] = 0x08;
    report[2] = 70;
    return report;
}

std::optional<std::vector<bool>> keys(const QByteArray& report, const StreamDeckModel& model) {
    const int count = model.cols * model.rows;
    // The size is checked first, which keeps the reads below in bounds: 15 keys need 19 bytes.
    if (report.size() < count + 4 || report[0] != 1) return std::nullopt;
    if (model.isPlus && report[1] != 0) return std::nullopt;
    std::vector<bool> down(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) down[size_t(i)] = report[4 + i] != 0;
    return down;
}

} // namespace vorn::StreamDeckReports
