#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The curve of item fades and crossfades.
enum class FadeShape { sCurve, linear, equalPower };

QString toString(FadeShape shape);
std::optional<FadeShape> fadeShapeFromString(const QString& text);
QList<FadeShape> allFadeShapes();
QString label(FadeShape shape);
// The curve's level at fade position x, 0 (silent end) to 1 (full level).
double curve(FadeShape shape, double x);

} // namespace vorn
