/*
 * Turns fade shapes into stored names, labels and levels. The names from toString() are also what
 * fadeShapeFromString() matches against, over the list of allFadeShapes(), so a new shape has to
 * be added to that list to be readable.
 */
#include "Core/FadeShape.h"

#include "Core/AppLanguage.h"

#include <cmath>
#include <numbers>

namespace vorn {

QString toString(FadeShape shape) {
    switch (shape) {
    case FadeShape::sCurve:
        return QStringLiteral("sCurve");
    case FadeShape::linear:
        return QStringLiteral("linear");
    case FadeShape::equalPower:
        return QStringLiteral("equalPower");
    }
    return {};
}

// The match is exact, including case; unknown text gives nullopt.
std::optional<FadeShape> fadeShapeFromString(const QString& text) {
    for (FadeShape shape : allFadeShapes())
        if (toString(shape) == text) return shape;
    return std::nullopt;
}

QList<FadeShape> allFadeShapes() { return {FadeShape::sCurve, FadeShape::linear, FadeShape::equalPower}; }

QString label(FadeShape shape) {
    switch (shape) {
    case FadeShape::sCurve:
        return QStringLiteral("S-curve");
    case FadeShape::linear:
        return L("Lineair");
    case FadeShape::equalPower:
        return QStringLiteral("Equal power");
    }
    return {};
}

// Halfway, at x = 0.5, the S-curve and the line give 0.5 and equal power about 0.707. x is not
// clamped, so callers keep it within 0 to 1.
double curve(FadeShape shape, double x) {
    switch (shape) {
    case FadeShape::sCurve:
        return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
    case FadeShape::linear:
        return x;
    case FadeShape::equalPower:
        return std::sin(std::numbers::pi * x / 2.0);
    }
    return x;
}

} // namespace vorn
