/*
 * Stores the new record before signalling, so connected slots read fresh numbers.
 */
#include "Audio/Programme/ProgramDisplay.h"

namespace vorn {

void ProgramDisplay::setNumbers(const ProgramLevels& levels) {
    if (levels == current) return;
    current = levels;
    emit numbersChanged();
}

} // namespace vorn
