#include "Playout/Jingles/PadColor.h"

#include "Core/AppLanguage.h"

namespace vorn {

const QList<QColor>& PadColor::all() {
    static const QList<QColor> colours{
        QColor::fromRgbF(0.30f, 0.32f, 0.36f), // Grijs
        QColor::fromRgbF(0.80f, 0.22f, 0.20f), // Rood
        QColor::fromRgbF(0.90f, 0.50f, 0.10f), // Oranje
        QColor::fromRgbF(0.85f, 0.75f, 0.15f), // Geel
        QColor::fromRgbF(0.20f, 0.65f, 0.30f), // Groen
        QColor::fromRgbF(0.15f, 0.60f, 0.70f), // Cyaan
        QColor::fromRgbF(0.20f, 0.40f, 0.85f), // Blauw
        QColor::fromRgbF(0.55f, 0.30f, 0.80f), // Paars
    };
    return colours;
}

QStringList PadColor::names() {
    // Looked up on every call: the names follow a change of interface language.
    return {L("Grijs"), L("Rood"), L("Oranje"), L("Geel"), L("Groen"), L("Cyaan"), L("Blauw"), L("Paars")};
}

int PadColor::wrapped(int index) { return ((index % count) + count) % count; }

QColor PadColor::color(int index) { return all().at(wrapped(index)); }

} // namespace vorn
