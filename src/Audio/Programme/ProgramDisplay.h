#pragma once

#include <QObject>

namespace vorn {

// The slow numbers of the programme meter, as the meter panel shows them.
struct ProgramLevels {
    double peakL = -90; // always -90 here: live bar levels come from ProgramMeter::bars()
    double peakR = -90;
    double holdL = -90; // dBFS, as last set by bars()
    double holdR = -90;
    double momentary = -90;  // LUFS, last 400 ms
    double shortTerm = -90;  // LUFS, last 3 s
    double integrated = -90; // LUFS, gated, since the input started or the meters were reset
    bool clipped = false;    // a sample reached -0.1 dBFS within the last 2 s
    bool active = false;     // the input runs

    static ProgramLevels inactive() { return {}; }
    bool operator==(const ProgramLevels&) const = default;
};

// Publishes the programme meter's numbers on the main thread.
class ProgramDisplay : public QObject {
    Q_OBJECT
public:
    const ProgramLevels& numbers() const { return current; }
    // Main thread; signals only when the record differs from the current one.
    void setNumbers(const ProgramLevels& levels);

signals:
    void numbersChanged();

private:
    ProgramLevels current = ProgramLevels::inactive();
};

} // namespace vorn
