#include "Traffic/EspeakEngine.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace vorn {

namespace {

std::mutex engineMutex;                          // the library's state: one synthesis at a time
const EspeakEngine::Sink* currentSink = nullptr; // set while a synthesis runs, under the mutex

struct Started {
    int rate = 0;
    QList<EspeakEngine::Voice> voices;
};

int deliver(short* samples, int count, espeak_EVENT*) {
    // The library calls back on the synthesizing thread, inside espeak_Synth.
    if (!currentSink) return 1;
    return (*currentSink)(samples, samples ? count : 0) ? 0 : 1;
}

const Started& started() {
    static const Started state = [] {
        std::lock_guard lock(engineMutex);
        Started made;
        // The buffer length only sets how often the callback runs: 200 ms of audio at most.
        const int rate =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) return made;
        made.rate = rate;
        espeak_SetSynthCallback(&deliver);
        const espeak_VOICE** listed = espeak_ListVoices(nullptr);
        for (int i = 0; listed && listed[i]; ++i) {
            const espeak_VOICE* voice = listed[i];
            // Languages come as a priority byte and a name, repeated; the first one counts.
            const char* languages = voice->languages;
            const QString language = languages && languages[0] ? QString::fromUtf8(languages + 1) : QString();
            made.voices.append({QString::fromUtf8(voice->identifier ? voice->identifier : ""),
                                QString::fromUtf8(voice->name ? voice->name : ""), language});
        }
        return made;
    }();
    return state;
}

} // namespace

const QList<EspeakEngine::Voice>& EspeakEngine::voices() { return started().voices; }

int EspeakEngine::sampleRate() { return started().rate; }

bool EspeakEngine::synthesize(const QString& text, const QString& voice, int wordsPerMinute,
                              const Sink& sink) {
    if (sampleRate() <= 0) return false;
    std::lock_guard lock(engineMutex);
    if (espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK) return false;
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    const QByteArray bytes = text.toUtf8();
    currentSink = &sink;
    const espeak_ERROR result = espeak_Synth(bytes.constData(), size_t(bytes.size()) + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    currentSink = nullptr;
    return result == EE_OK;
}

} // namespace vorn
