/*
 * Turns the decoder's one-buffer-per-channel output into interleaved samples. A source is built by
 * open only around a decoder that opened, so the other methods use it unchecked, and install
 * offers the same open for URLs. Reading and seeking move the one decoder, so each concurrent
 * reader needs a source of its own.
 */
#include "Audio/Decks/DecoderFrameSource.h"

#include <QFile>
#include <algorithm>

namespace vorn {

namespace {
constexpr uint32_t chunkFrames = 8192;
}

DecoderFrameSource::DecoderFrameSource(std::unique_ptr<AudioFileDecoder> decoder)
    : fileDecoder(std::move(decoder)) {
    // For mono the second buffer stays empty, and read passes null in its place.
    for (uint32_t c = 0; c < fileDecoder->format().channels; ++c) planar[c].resize(chunkFrames);
}

std::unique_ptr<DecoderFrameSource> DecoderFrameSource::open(const QString& path, QString* error) {
    auto opened = AudioFileDecoder::open(QFile::encodeName(path).toStdString());
    if (!opened.decoder) {
        if (error) *error = QString::fromStdString(opened.error);
        return nullptr;
    }
    if (error) error->clear();
    return std::make_unique<DecoderFrameSource>(std::move(opened.decoder));
}

void DecoderFrameSource::install() {
    AudioFrameSource::setOpener([](const QUrl& url) -> std::unique_ptr<AudioFrameSource> {
        // Local files only: an address never reaches the decoder.
        if (!url.isLocalFile()) return nullptr;
        return open(url.toLocalFile());
    });
}

double DecoderFrameSource::sampleRate() const { return fileDecoder->format().sampleRate; }

int DecoderFrameSource::channelCount() const { return int(fileDecoder->format().channels); }

qint64 DecoderFrameSource::lengthFrames() const { return fileDecoder->length(); }

bool DecoderFrameSource::seek(qint64 frame) {
    // The length itself is accepted as a position: it stands just behind the last frame.
    if (frame < 0 || frame > fileDecoder->length()) return false;
    return fileDecoder->seek(frame);
}

qint64 DecoderFrameSource::read(float* interleaved, qint64 frames) {
    const uint32_t channels = fileDecoder->format().channels;
    float* out[2] = {planar[0].data(), channels > 1 ? planar[1].data() : nullptr};
    qint64 done = 0;
    while (done < frames) {
        // Bounded by the scratch buffers: 20000 frames are fetched as 8192, 8192 and 3616.
        const auto want = uint32_t(std::min<qint64>(frames - done, chunkFrames));
        const uint32_t got = fileDecoder->read(out, want);
        float* target = interleaved + done * channels;
        if (channels == 1) {
            std::copy_n(planar[0].data(), got, target);
        } else {
            for (uint32_t i = 0; i < got; ++i) {
                target[2 * i] = planar[0][i];
                target[2 * i + 1] = planar[1][i];
            }
        }
        done += got;
        // A short chunk counts as the end, so the result can be less than asked; samples behind it
        // in the caller's buffer stay untouched.
        if (got < want) break;
    }
    return done;
}

} // namespace vorn
