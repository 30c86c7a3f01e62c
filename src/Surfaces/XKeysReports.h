#pragma once

#include "Surfaces/XKeysModel.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace vorn {

// How an X-keys unit numbers its keys and lights and what its reports hold. Input
// reports carry no report id: byte 2 + c holds column c, bit r row r.
namespace XKeysReports {

int bitIndex(int col, int row);                           // c × 8 + r, also the first-bank light
int keyNumber(const XKeysModel& model, int col, int row); // r × cols + c, shown as k + 1
// The jingle pad a key starts; two neighbouring keys of a row share one with double caps.
int padNumber(const XKeysModel& model, int col, int row, int startJingle, bool doubleCaps);
// Down or up; nothing when the report is too short to hold the key's byte.
std::optional<bool> keyDown(const QByteArray& report, int col, int row);
// The jog step (0: no movement); nothing when the model has no jog or the report is short.
std::optional<int> jog(const QByteArray& report, const XKeysModel& model);
// The shuttle position, −7…7; nothing when the model has none or the report is short.
std::optional<int> shuttle(const QByteArray& report, const XKeysModel& model);

// Light states.
enum Light : unsigned char { off = 0, on = 1, flash = 2 };
QByteArray backlight(int index, Light state); // B5 index state
// What goes out right after opening: BA 40, then BB FF FF.
QList<QByteArray> opening();

} // namespace XKeysReports

} // namespace vorn
