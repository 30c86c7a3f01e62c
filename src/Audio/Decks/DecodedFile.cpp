/*
 * Decodes a file into one block of interleaved samples and hands out independent readers over it.
 * Each reader shares ownership of the block and keeps its own position, so readers neither disturb
 * each other nor depend on the caller keeping the file.
 */
#include "Audio/Decks/DecodedFile.h"

#include "Audio/Decks/DecoderFrameSource.h"

#include <algorithm>
#include <cstring>

namespace vorn {

class DecodedFile::Reader : public AudioFrameSource {
public:
    explicit Reader(std::shared_ptr<const DecodedFile> file) : file(std::move(file)) {}
    double sampleRate() const override { return file->rate; }
    int channelCount() const override { return file->channels; }
    qint64 lengthFrames() const override { return file->frames; }
    bool seek(qint64 frame) override {
        if (frame < 0 || frame > file->frames) return false;
        position = frame;
        return true;
    }
    qint64 read(float* interleaved, qint64 wanted) override {
        // Cut to what is left, so a read at the end copies nothing and returns 0; a negative
        // request counts as 0.
        const qint64 count = std::clamp<qint64>(file->frames - position, 0, std::max<qint64>(wanted, 0));
        std::memcpy(interleaved, file->samples.data() + position * file->channels,
                    size_t(count) * size_t(file->channels) * sizeof(float));
        position += count;
        return count;
    }

private:
    std::shared_ptr<const DecodedFile> file;
    qint64 position = 0;
};

std::shared_ptr<const DecodedFile> DecodedFile::decode(const QString& path, size_t maximumBytes) {
    auto decoder = DecoderFrameSource::open(path);
    if (!decoder) return nullptr;
    const qint64 length = decoder->lengthFrames();
    const int channelCount = decoder->channelCount();
    // The sign is tested first because a negative length would turn huge in the cast to size_t.
    // Ten stereo minutes at 44100 Hz need 26460000 × 2 × 4 = 211680000 bytes.
    if (length <= 0 || size_t(length) * size_t(channelCount) * sizeof(float) > maximumBytes) return nullptr;
    auto file = std::make_shared<DecodedFile>();
    file->rate = decoder->sampleRate();
    file->channels = channelCount;
    file->samples.resize(size_t(length) * size_t(channelCount));
    qint64 done = 0;
    while (done < length) {
        const qint64 got = decoder->read(file->samples.data() + done * channelCount, length - done);
        if (got <= 0) break;
        done += got;
    }
    // The decoder may stop before its stated length; the frame count and the samples then shrink
    // to what arrived, so readers never get the unfilled zeros as audio.
    file->frames = done;
    file->samples.resize(size_t(done) * size_t(channelCount));
    return file;
}

std::unique_ptr<AudioFrameSource> DecodedFile::source() const {
    // Needs an object already owned by a shared_ptr, as decode makes it; otherwise
    // shared_from_this throws.
    return std::make_unique<Reader>(shared_from_this());
}

} // namespace vorn
