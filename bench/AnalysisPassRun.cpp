// The batch's full analysis of one file as a whole process, for side-by-side runs with
// ffmpeg's loudness pass under /usr/bin/time (wall time, CPU, peak resident memory):
//   vorn_analysis_pass_run FILE        loudness, tempo and intro from one read
//   bench/analysis_pass.sh FILE        both programs A B A B, medians
#include "Audio/Analysis/AnalysisPass.h"
#include "Audio/Analysis/IntroDetector.h"
#include "Audio/Decks/DecoderFrameSource.h"

#include <QCoreApplication>
#include <cstdio>

using namespace vorn;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    DecoderFrameSource::install();
    const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
    auto source = DecoderFrameSource::open(url.toLocalFile());
    if (!source) return 1;
    const double duration = double(source->lengthFrames()) / source->sampleRate();
    source.reset();
    AnalysisPass::Request request;
    request.loudness = std::pair{0.0, duration};
    request.tempo = true;
    request.introCueIn = 0;
    const auto pass = AnalysisPass::run(url, request);
    if (!pass) return 1;
    const auto intro = IntroDetector::suggest(*pass->introSource, 0, duration, pass->tempo);
    std::printf("loudness %.2f LUFS, peak %.2f dB, tempo %.1f, intro %.1f\n", pass->loudness ? pass->loudness->lufs : 0.0,
                pass->loudness ? pass->loudness->peakDB : 0.0, pass->tempo.value_or(0), intro.value_or(-1));
    return 0;
}
