#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace vorn {

// The speech synthesizer library (libespeak-ng), started once per process in its
// synchronous mode. It keeps global state, so every use goes through here, one at a time.
class EspeakEngine {
public:
    struct Voice {
        QString identifier; // the voice file, "gmw/nl"
        QString name;       // "Dutch"
        QString language;   // the first language it speaks, "nl"
    };

    // Every installed voice, in the library's order; empty when the library cannot start.
    static const QList<Voice>& voices();
    // The rate of the audio it delivers; 0 when it cannot start.
    static int sampleRate();

    // Receives each buffer of mono 16-bit samples at sampleRate(), then (nullptr, 0) as
    // the end marker; returns false to stop the synthesis at once.
    using Sink = std::function<bool(const short* samples, int count)>;
    // Speaks `text` with the voice at `wordsPerMinute` on the calling thread, handing the
    // audio to `sink` as it is made. False when the library or the voice is not there, or
    // the synthesis could not run; then the sink may have had nothing.
    static bool synthesize(const QString& text, const QString& voice, int wordsPerMinute, const Sink& sink);
};

} // namespace vorn
