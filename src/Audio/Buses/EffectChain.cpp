/*
 * Runs stereo audio in place through a row of effect units. A unit goes through prepare before the
 * chain is built, because the constructor takes over its frame limit. process cuts the audio into
 * chunks and each chunk into slices a stage can hold; a slice is saved in scratch memory, the unit
 * fetches it through pullSource, and the result lands in the caller's buffers. Stages share that
 * scratch memory and the source description, so one chain can serve only one process call at a
 * time.
 */
#include "Audio/Buses/EffectChain.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vorn {

// Answers nothing on success, otherwise a Dutch text with the reason.
std::optional<QString> EffectChain::prepare(EffectUnit& unit, double sampleRate) {
    if (unit.inputBusCount() < 1 || unit.outputBusCount() < 1)
        return QStringLiteral("Geen stereo-effect (geen in- of uitgang)");
    const AudioFormat format{sampleRate, 2};
    if (unit.renderResourcesAllocated()) {
        // A unit already set up for this format keeps its resources and its frame limit; with
        // another format they are released before the formats are set.
        if (unit.outputFormat() == format) return std::nullopt;
        unit.deallocateRenderResources();
    }
    if (!unit.setInputFormat(format) || !unit.setOutputFormat(format))
        return QStringLiteral("Werkt niet in stereo op ") + QString::number(qint64(sampleRate)) +
               QStringLiteral(" Hz");
    // Largest slice first; a unit that cannot hold that much gets a smaller one.
    std::string failure;
    for (const uint32_t frames : {8192u, 4096u, 2048u, 1024u}) {
        unit.setMaximumFramesToRender(frames);
        const auto result = unit.allocateRenderResources();
        // An empty result means success. Otherwise the next smaller size is tried, and the text of
        // the last failure is the one reported.
        if (!result) return std::nullopt;
        failure = *result;
    }
    return QStringLiteral("Niet klaar te zetten: ") + QString::fromStdString(failure);
}

EffectChain::EffectChain(std::vector<std::shared_ptr<EffectUnit>> units)
    : chainUnits(std::move(units)), inL(std::make_unique<float[]>(chunkFrames)),
      inR(std::make_unique<float[]>(chunkFrames)) {
    source = {inL.get(), inR.get()};
    stages.reserve(chainUnits.size());
    for (const auto& unit : chainUnits) {
        Stage stage;
        stage.unit = unit.get();
        // The context is the address of a member, so the chain must stay where it is in memory
        // while its stages are in use.
        stage.pull = {&EffectChain::pullSource, &source};
        // At least 1, or the slice loop in process would never advance; at most chunkFrames,
        // because the scratch buffers hold no more.
        stage.maxFrames = std::max<uint32_t>(1, std::min(unit->maximumFramesToRender(), chunkFrames));
        stages.push_back(stage);
    }
}

EffectChain::~EffectChain() = default;

uint32_t EffectChain::latencyFrames() const {
    uint64_t total = 0;
    // Summed in 64 bits and capped, so a huge total cannot wrap round to a small latency.
    for (const Stage& stage : stages) total += stage.unit->latencyFrames();
    return uint32_t(std::min<uint64_t>(total, std::numeric_limits<uint32_t>::max()));
}

double EffectChain::latencySeconds(double sampleRate) const {
    return sampleRate > 0 ? double(latencyFrames()) / sampleRate : 0;
}

int32_t EffectChain::pullSource(void* context, uint32_t*, const AudioTimeStamp&, uint32_t frames, int32_t,
                                AudioBufferList& input) noexcept {
    // Keeps the 32-bit byte sizes below from wrapping.
    if (uint64_t(frames) * sizeof(float) > std::numeric_limits<uint32_t>::max()) return -1; // a broken caller
    const auto* from = static_cast<const Source*>(context);
    // A unit asking for more than the slice it is rendering gets the slice, and
    // silence past it in a buffer of its own: never what lies beyond the scratch
    // memory or an older slice.
    const uint32_t held = std::min(frames, from->frames);
    for (uint32_t b = 0; b < input.count && b < AudioBufferList::capacity; ++b) {
        float* channel = b == 0 ? from->left : from->right;
        AudioBuffer& buffer = input.buffers[b];
        // Without a buffer of its own the unit gets the scratch memory itself, and byteSize tells
        // it how many frames are really there. With its own buffer, a request for 512 frames from
        // a slice of 300 gets 300 copied and 212 zeros.
        if (!buffer.data) {
            buffer.data = channel;
            buffer.byteSize = held * uint32_t(sizeof(float));
            continue;
        }
        if (buffer.data != channel) std::memcpy(buffer.data, channel, size_t(held) * sizeof(float));
        if (held < frames) std::memset(buffer.data + held, 0, size_t(frames - held) * sizeof(float));
        buffer.byteSize = frames * uint32_t(sizeof(float));
    }
    return 0;
}

void EffectChain::process(AudioBufferList& list, uint32_t frames, const AudioTimeStamp& timestamp) noexcept {
    if (list.count < 1 || !list.buffers[0].data) return;
    float* left = list.buffers[0].data;
    // With one channel both pointers name the same samples, which the slice loop has to allow for.
    float* right = list.count >= 2 && list.buffers[1].data ? list.buffers[1].data : left;
    process(left, right, int64_t(frames), timestamp);
}

void EffectChain::process(float* left, float* right, int64_t count) noexcept {
    AudioTimeStamp time;
    time.sampleTime = sampleTime;
    time.flags = AudioTimeStamp::sampleTimeValid;
    process(left, right, count, time);
    // Keeps a running clock for callers without a timestamp, so the next call continues where this
    // one ended; a negative count does not turn it back.
    sampleTime += double(count > 0 ? count : 0);
}

void EffectChain::process(float* left, float* right, int64_t count,
                          const AudioTimeStamp& timestamp) noexcept {
    if (count <= 0) return;
    for (int64_t d = 0; d < count; d += chunkFrames) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(chunkFrames, count - d));
        // The whole chunk passes one stage before the next stage sees it.
        for (Stage& stage : stages) {
            // With a chunk of 4096 and a stage limit of 1024, e runs through 0, 1024, 2048 and
            // 3072, and the next stage then starts again at 0.
            for (uint32_t e = 0; e < chunk;) {
                const uint32_t f = std::min(stage.maxFrames, chunk - e);
                float* l = left + d + e;
                float* r = right + d + e;
                // The output list points at these same samples, so the input is saved first; the
                // copy feeds pullSource and restores the slice after a failure. A caller passing
                // the scratch memory itself is skipped, as memcpy must not overlap.
                if (l != inL.get()) std::memcpy(inL.get(), l, f * sizeof(float));
                if (r != inR.get()) std::memcpy(inR.get(), r, f * sizeof(float));
                source.frames = f;
                // Set up anew for each slice, since the unit may have changed the pointers in the
                // previous one.
                chunkList.count = 2;
                chunkList.buffers[0] = {l, f * uint32_t(sizeof(float))};
                chunkList.buffers[1] = {r, f * uint32_t(sizeof(float))};
                AudioTimeStamp time = timestamp;
                // Moves the stamp to the first frame of this slice, so every stage sees the same
                // time for the same audio.
                time.sampleTime += double(d + e);
                uint32_t flags = 0;
                const int32_t status = stage.unit->render(&flags, time, f, 0, chunkList, stage.pull);
                if (status == 0) {
                    // A unit may answer by pointing the list at its own memory instead of filling
                    // ours; the result is then copied back.
                    if (chunkList.buffers[0].data && chunkList.buffers[0].data != l)
                        std::memcpy(l, chunkList.buffers[0].data, f * sizeof(float));
                    if (chunkList.buffers[1].data && chunkList.buffers[1].data != r)
                        std::memcpy(r, chunkList.buffers[1].data, f * sizeof(float));
                } else {
                    // A failed slice leaves this stage as it came in; later stages still run.
                    std::memcpy(l, inL.get(), f * sizeof(float));
                    // With one channel the copy above has already restored these samples.
                    if (r != l) std::memcpy(r, inR.get(), f * sizeof(float));
                }
                e += f;
            }
        }
    }
}

} // namespace vorn
