#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vorn {

// A small estimator of where a voice sings, standing in for a trained sound classifier
// with the same output: per window (about 1 s, moved on by a tenth of it) a start time
// and label confidences 0…1.
//
// It is an approximation, not a trained model. Per ~43 ms frame it looks at the voice
// band (300–3400 Hz): its share of the energy, how periodic it is (the normalised
// autocorrelation peak at a pitch of 70–500 Hz), and whether that pitch moves the way
// a voice does (vibrato, intonation: a glide of 0.2 % to 7 % between frames 23 ms
// apart). Steady instrument tones are periodic but hold their pitch; drums and noise
// are not periodic. A window's confidence grows with the share of its frames that show
// all three. It cannot tell singing from speech and reports both as "singing"; pitched
// instruments played with strong vibrato can fool it.
class VocalActivityEstimator {
public:
    struct Label {
        QString name;
        double confidence = 0;
    };
    struct Window {
        double time = 0; // window start, seconds from the first frame handed in
        std::vector<Label> labels;
    };

    // The labels the estimator reports.
    static QStringList knownLabels();
    // The window durations it offers (seconds, shortest first).
    static std::vector<double> windowDurations();

    VocalActivityEstimator(double sampleRate, double windowDuration, double overlap);
    ~VocalActivityEstimator();
    bool valid() const;

    // Mono samples that follow those handed in before.
    void analyse(const float* mono, size_t frames);
    // The windows that lie wholly inside what was handed in, in time order; a window
    // judges the frames whose centre lies in it.
    std::vector<Window> finish();

private:
    void analyseFrame(const float* samples);

    double fs;
    double windowSeconds;
    double hopSeconds;
    int frameLength;
    int frameHop;
    size_t handed = 0;          // samples handed in
    std::vector<float> pending; // samples not yet used by a whole frame
    std::vector<float> window;
    struct Plans;
    std::unique_ptr<Plans> plans;
    std::vector<float> history; // power spectra of the last frames, a ring
    size_t historyNext = 0;
    std::vector<double> pitches; // per frame, 0 when unvoiced
    std::vector<bool> evidence;  // per frame
};

} // namespace vorn
