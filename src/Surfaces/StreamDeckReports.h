#pragma once

#include "Surfaces/StreamDeckModel.h"

#include <QByteArray>
#include <QList>
#include <optional>
#include <vector>

namespace vorn {

// The reports of a Stream Deck unit. They carry their report id as byte 0: 1 for the
// key states, 2 for key images, 3 for the brightness feature.
namespace StreamDeckReports {

constexpr int imageReportSize = 1024;
constexpr int imagePayload = 1016;

// One JPEG image for a key, cut into 1024-byte reports with their 8-byte headers;
// nothing for an empty image or a key outside 0…255.
QList<QByteArray> image(const QByteArray& jpeg, int key);
// The feature report sent right after opening: brightness 70.
QByteArray brightness();
// Which keys are down; nothing for a report that is too short, another report or, on
// the plus, an event that is not about keys.
std::optional<std::vector<bool>> keys(const QByteArray& report, const StreamDeckModel& model);

} // namespace StreamDeckReports

} // namespace vorn
