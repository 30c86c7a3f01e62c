#include "Audio/Programme/ProcessedOutput.h"

#include "Audio/Programme/ProgramInput.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"

#include <algorithm>
#include <cstring>

namespace vorn {

namespace {

const QString enabledKey = QStringLiteral("stereotool.output.enabled");
const QString deviceKey = QStringLiteral("stereotool.output.device");
const QString channelKey = QStringLiteral("stereotool.output.channel");
constexpr int statsIntervalMS = 1000;

// The first channel of the output pair, held inside the device (0 when it has fewer than two).
int firstOutputChannel(int outputChannels) {
    const qint64 wanted = Settings::integer(channelKey, 0);
    if (outputChannels < 2) return 0;
    return int(std::clamp<qint64>(wanted, 0, outputChannels - 2));
}

} // namespace

ProcessedOutput& ProcessedOutput::instance() {
    static ProcessedOutput* output = new ProcessedOutput(StereoTool::shared()); // lives for the whole run
    return *output;
}

ProcessedOutput& ProcessedOutput::shared() {
    ProgramInput::shared(); // the input takes the ring and attaches itself at its creation
    return instance();
}

ProcessedOutput::ProcessedOutput(StereoTool& stereoTool, Options givenOptions)
    : tool(stereoTool), options(std::move(givenOptions)) {
    if (!options.timer) options.timer = RepeatingTimer::start;
    // Until it first starts, the rate it will run at: the server's (every device's).
    rate = AudioDeviceManager::serverSampleRate().value_or(48000.0);
    StereoTool::Hooks hooks = tool.currentHooks();
    hooks.outputSampleRate = [this] { return sampleRate(); };
    hooks.restartProcessedOutput = [this] { restart(); };
    tool.setHooks(std::move(hooks));
}

ProcessedOutput::~ProcessedOutput() {
    *alive = false;
    stop();
    StereoTool::Hooks hooks = tool.currentHooks();
    hooks.outputSampleRate = nullptr;
    hooks.restartProcessedOutput = nullptr;
    if (input) hooks.streamSampleRate = nullptr;
    tool.setHooks(std::move(hooks));
}

void ProcessedOutput::attach(ProgramInput* programInput) {
    input = programInput;
    StereoTool::Hooks hooks = tool.currentHooks();
    hooks.streamSampleRate = [programInput] { return programInput->sampleRate(); };
    tool.setHooks(std::move(hooks));
}

void ProcessedOutput::detach(ProgramInput* leaving) {
    if (input != leaving) return;
    // The input goes: no callback of ours may feed its meter any more.
    stop();
    disposal.sync([] {});
    input = nullptr;
    StereoTool::Hooks hooks = tool.currentHooks();
    hooks.streamSampleRate = nullptr;
    tool.setHooks(std::move(hooks));
}

void ProcessedOutput::setStatus(const AudioMessage& message) {
    if (!statusText.isEmpty() && statusText == message) return;
    statusText = message;
    emit statusChanged();
}

void ProcessedOutput::setRunning(bool on) {
    if (isRunning.load(std::memory_order_relaxed) == on) return;
    isRunning.store(on, std::memory_order_release);
    emit runningChanged();
}

void ProcessedOutput::restart() {
    stop();
    if (!Settings::flag(enabledKey, false)) {
        setStatus(AudioMessage("Uit"));
        return;
    }
    if (!input || !input->enabled()) {
        setStatus(AudioMessage("De program-ingang staat uit (Instellingen → Audio)"));
        return;
    }
    if (!input->hasUnit()) {
        setStatus(AudioMessage("Wacht op de program-ingang")); // the input restarts us when it starts
        return;
    }
    if (!tool.output().hasHandle()) {
        const QString library = tool.libraryStatus();
        setStatus(library.isEmpty() ? AudioMessage("Stereo Tool draait niet")
                                    : AudioMessage("%1").arg(library));
        return;
    }
    std::optional<AudioOutputDevice> device;
    if (const auto uid = Settings::text(deviceKey))
        for (const AudioOutputDevice& candidate : AudioDeviceManager::outputDevices())
            if (candidate.uid == *uid) device = candidate;
    if (!device) { // no fallback: the transmitter must not get the programme on a surprise device
        setStatus(AudioMessage("Kies een interface voor de bewerkte uitgang"));
        return;
    }
    rate.store(input->sampleRate(), std::memory_order_relaxed);
    if (const auto failure = start(*device)) {
        setStatus(*failure);
        AppLog::shared().log(AppLog::Kind::error, QStringLiteral("Bewerkte uitgang: ") + failure->dutch());
        return;
    }
    setRunning(true);
    const int o = firstOutputChannel(device->outputChannels);
    const AudioMessage running = AudioMessage("%1 · kanaal %2/%3").arg(device->name).arg(o + 1).arg(o + 2);
    setStatus(running);
    AppLog::shared().log(AppLog::Kind::info,
                         QStringLiteral("Bewerkte uitgang (Stereo Tool) actief: ") + running.dutch());
    if (const auto mapFailure = unit->channelMapError())
        AppLog::shared().log(AppLog::Kind::warning,
                             QStringLiteral("Bewerkte uitgang: ") + mapFailure->dutch());
    tool.updateLatency(StereoTool::Chain::output);
    statsTimer = options.timer(statsIntervalMS, [this, token = std::weak_ptr<bool>(alive)] {
        if (token.lock()) tick();
    });
}

std::optional<AudioMessage> ProcessedOutput::start(const AudioOutputDevice& device) {
    auto newUnit = std::make_unique<HardwareOutputUnit>();
    newUnit->setName(options.unitName);
    auto newContext = std::make_shared<Context>();
    newContext->ring = &programmeRing;
    newContext->instance = &tool.output();
    newContext->streamTap = &processedTap;
    newContext->input = input;
    newContext->sampleRate = sampleRate();
    newContext->owner = this;
    newContext->token = alive;
    newContext->generation = ++unitGeneration;
    newUnit->setRateChangeHandler(&ProcessedOutput::rateChanged, newContext.get());
    programmeRing.setActive(true); // empties it: nothing from before this start plays
    if (auto failure =
            newUnit->start(device.id, device.outputChannels, firstOutputChannel(device.outputChannels),
                           &renderUnit, newContext.get())) {
        programmeRing.setActive(false);
        return failure;
    }
    unit = std::move(newUnit);
    context = std::move(newContext);
    return std::nullopt;
}

void ProcessedOutput::stop() {
    statsTimer.reset();
    programmeRing.setActive(false); // the input's writes are dropped from now on
    if (unit && context) {
        context->enabled.store(false, std::memory_order_relaxed); // silence from the next callback
        std::shared_ptr<HardwareOutputUnit> oldUnit(unit.release());
        disposal.async([oldUnit, keep = context] { oldUnit->stop(); });
    }
    unit.reset();
    context.reset();
    setRunning(false);
    if (bufferMilliseconds != 0) {
        bufferMilliseconds = 0;
        emit bufferMSChanged();
    }
}

void ProcessedOutput::tick() {
    if (!context) return;
    const double ms = double(std::max<int64_t>(0, programmeRing.count())) / std::max(sampleRate(), 1.0) * 1000.0;
    if (ms != bufferMilliseconds) {
        bufferMilliseconds = ms;
        emit bufferMSChanged();
    }
    const int counted = context->underruns.load(std::memory_order_relaxed);
    if (counted != publishedUnderruns) {
        publishedUnderruns = counted;
        emit underrunsChanged();
    }
}

void ProcessedOutput::rateChanged(void* contextPointer, double) {
    // JACK's thread. The unit is silent already; the whole chain starts again at
    // the new rate once the input has (it restarts this output when it starts).
    auto* c = static_cast<Context*>(contextPointer);
    MainThread::post([owner = c->owner, token = c->token, generation = c->generation] {
        if (token.lock() && owner->unitGeneration == generation) owner->restart();
    });
}

int64_t ProcessedOutput::fillTarget(uint32_t frames, double sampleRate) {
    return 2 * int64_t(frames) + int64_t(sampleRate / 100.0);
}

void ProcessedOutput::renderUnit(void* context, float* left, float* right, uint32_t frames) noexcept {
    render(*static_cast<Context*>(context), left, right, frames);
}

void ProcessedOutput::render(Context& c, float* left, float* right, uint32_t frames) noexcept {
    const auto n = int64_t(frames);
    const int64_t target = fillTarget(frames, c.sampleRate);
    const int64_t available = c.ring->count();
    const bool enabled = c.enabled.load(std::memory_order_relaxed);
    if (enabled && available >= n && !(c.refilling && available < target)) {
        // The delay is set here: when the ring filled past the target before the
        // first callback (the unit takes a few periods to join the server), the
        // oldest go so that it starts at the target. Later, only a ring grown past
        // four more callbacks (the input's clock runs faster) is cut back to it.
        if (available > target + (c.refilling ? 0 : 4 * n)) c.ring->skip(available - target);
        c.refilling = false;
        const int64_t got = c.ring->read(left, right, n);
        if (got < n) { // a reset came in while it copied
            std::memset(left + got, 0, size_t(n - got) * sizeof(float));
            std::memset(right + got, 0, size_t(n - got) * sizeof(float));
        }
        c.instance->process(left, right, int(n), c.sampleRate); // unprocessed when busy or not running
        c.streamTap->write(left, right, n);
        if (c.input) c.input->meterFeed(ProgramInput::MeterSource::output, left, right, int(n));
        return;
    }
    if (!c.refilling && enabled) {
        c.underruns.fetch_add(1, std::memory_order_relaxed);
        // What is left is short of a callback and older than anything the input
        // sends next: dropped, so it never plays in front of the returning programme.
        if (available > 0) c.ring->skip(available);
    }
    c.refilling = enabled;
    std::memset(left, 0, size_t(n) * sizeof(float));
    std::memset(right, 0, size_t(n) * sizeof(float));
}

} // namespace vorn
