/*
 * Loads a processing library at run time and keeps up to two instances of it running, one for each
 * chain. A restart stops everything, opens the library, and for each chain that is switched on
 * creates an instance, loads its preset and asks its latency before an atomic pointer swap makes
 * it visible to audio threads. Audio threads enter through Instance::process and see just that
 * pointer; the handles, statuses, latencies and preset dates belong to the main thread. A timer
 * compares preset file dates and brings in a changed preset through a second instance. Instances
 * must be destroyed before the library is closed, since their destroy function lives in it.
 */
#include "Audio/Programme/StereoTool.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"
#include "Core/TrustedLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>

namespace vorn {

namespace {

// Preset load types the library is asked with, the first one first.
constexpr int32_t presetLoadType = 10387;
constexpr int32_t presetLoadTypeFallback = 10386;
constexpr int watchIntervalMS = 2000;

const QString streamSourceKey = QStringLiteral("stereotool.stream.source");
const QString libraryKey = QStringLiteral("stereotool.library");

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

void logLine(AppLog::Kind kind, const QString& text) { AppLog::shared().log(kind, text); }

} // namespace

// ---- Library ---------------------------------------------------------------

std::optional<StereoTool::Library> StereoTool::Library::open(const QString& path, QString* reason) {
    // Lets each failure exit fill in the optional reason and answer none in a single return
    // statement.
    auto refuse = [&](const QString& why) -> std::optional<Library> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    // The loader runs the file's code at once.
    const TrustedLibrary::Result opened = TrustedLibrary::open(path);
    if (!opened.handle) return refuse(opened.reason(L("geen libStereoTool-functies gevonden")));
    void* handle = opened.handle;
    auto loaderError = [&] {
        const QString text = opened.takeLoaderError();
        return text.isEmpty() ? L("geen libStereoTool-functies gevonden") : text;
    };

    Library lib;
    lib.handle = handle;
    // The casts check nothing: the function types in the header must match the library's real
    // signatures. A name the library lacks gives null, which the test below turns into a refusal
    // for the four needed functions.
    lib.create = reinterpret_cast<CreateFunction>(dlsym(handle, "stereoTool_Create"));
    lib.destroy = reinterpret_cast<DeleteFunction>(dlsym(handle, "stereoTool_Delete"));
    lib.process = reinterpret_cast<ProcessFunction>(dlsym(handle, "stereoTool_Process"));
    lib.loadPreset = reinterpret_cast<LoadPresetFunction>(dlsym(handle, "stereoTool_LoadPreset"));
    if (!lib.create || !lib.destroy || !lib.process || !lib.loadPreset) {
        // The loader's message is read before the close, because closing is itself a loader call
        // that may replace it.
        const QString why = loaderError();
        TrustedLibrary::close(handle);
        return refuse(why);
    }
    lib.version = reinterpret_cast<VersionFunction>(dlsym(handle, "stereoTool_GetSoftwareVersion"));
    lib.latency = reinterpret_cast<LatencyFunction>(dlsym(handle, "stereoTool_GetLatency2"));
    // Reading the error clears it, so a missing optional function is not reported later as the
    // cause of some other loader failure.
    dlerror(); // the optional entry points may be absent
    return lib;
}

void StereoTool::Library::close() const { TrustedLibrary::close(handle); }

// ---- Instance --------------------------------------------------------------

StereoTool::Instance::Instance() : interleaved(new float[2 * maximumFrames]()) {}

// The new state is complete before the store makes it visible, and the old one stays alive in
// `installed` until synchronize() has returned. Only the small State record is freed here; the
// library handle goes back to the caller, who has to destroy it.
void* StereoTool::Instance::replace(void* handle, ProcessFunction process) {
    auto next = handle ? std::make_unique<State>(State{handle, process}) : nullptr;
    current.store(next.get(), std::memory_order_seq_cst);
    users.synchronize(); // no audio thread still holds the old state after this
    std::unique_ptr<State> old = std::exchange(installed, std::move(next));
    return old ? old->handle : nullptr;
}

bool StereoTool::Instance::process(float* left, float* right, int count, double sampleRate) noexcept {
    if (count < 1) return false;
    // The library takes a whole number of hertz, so a fractional rate is rounded to the nearest
    // one.
    const auto rate = int32_t(std::lround(sampleRate));
    // The reader must be registered before the pointer is loaded. The other way round, replace()
    // could see no reader, and the state could be freed between the load and its use.
    const RenderEpoch::Reader processing(users);
    const State* state = current.load(std::memory_order_seq_cst);
    if (!state) return false;
    // One buffer per instance, so two threads must not process the same chain at the same time.
    float* buffer = interleaved.get();
    for (int done = 0; done < count;) {
        // A block of 20000 frames goes through in runs of 8192, 8192 and 3616, so the fixed buffer
        // is enough for any count and nothing is allocated here.
        const int frames = std::min(maximumFrames, count - done);
        float* l = left + done;
        float* r = right + done;
        for (int i = 0; i < frames; ++i) {
            buffer[2 * i] = l[i];
            buffer[2 * i + 1] = r[i];
        }
        state->process(state->handle, buffer, frames, 2, rate);
        for (int i = 0; i < frames; ++i) {
            l[i] = buffer[2 * i];
            r[i] = buffer[2 * i + 1];
        }
        done += frames;
    }
    return true;
}

// ---- Names and settings ----------------------------------------------------

QString StereoTool::toString(Chain chain) {
    return chain == Chain::output ? QStringLiteral("output") : QStringLiteral("stream");
}

std::optional<StereoTool::Chain> StereoTool::chainFromString(const QString& text) {
    // Only the exact stored spelling matches; any other text, the empty one included, answers
    // none.
    for (Chain chain : allChains())
        if (toString(chain) == text) return chain;
    return std::nullopt;
}

const QList<StereoTool::Chain>& StereoTool::allChains() {
    // This order is also the order in which chains are started, stopped and checked for changed
    // presets.
    static const QList<Chain> chains{Chain::output, Chain::stream};
    return chains;
}

QString StereoTool::name(Chain chain) {
    return chain == Chain::output ? L("Uitgang interface") : L("Stream");
}

QString StereoTool::onOffKey(Chain chain) {
    // The stream chain's keys have no chain part in them. They name stored settings, so renaming
    // one makes the user's earlier choice read as unset.
    return chain == Chain::output ? QStringLiteral("stereotool.output.enabled")
                                  : QStringLiteral("stereotool.enabled");
}

QString StereoTool::presetKey(Chain chain) {
    return chain == Chain::output ? QStringLiteral("stereotool.output.preset")
                                  : QStringLiteral("stereotool.preset");
}

QString StereoTool::toString(StreamSource source) {
    return source == StreamSource::own ? QStringLiteral("own") : QStringLiteral("output");
}

QString StereoTool::label(StreamSource source) {
    return source == StreamSource::own ? L("Eigen bewerking (eigen preset)")
                                       : L("Bewerkte uitgang overnemen");
}

StereoTool::StreamSource StereoTool::streamSource() {
    // Anything but "output", an unset value included, counts as the chain's own processing.
    return Settings::text(streamSourceKey, QString()) == QLatin1String("output") ? StreamSource::output
                                                                                 : StreamSource::own;
}

bool StereoTool::enabled() {
    // True when either switch is on, even if the stream chain then gets no instance because it
    // takes over the processed output.
    return Settings::flag(onOffKey(Chain::stream), false) || Settings::flag(onOffKey(Chain::output), false);
}

QString StereoTool::presetPath(Chain chain) { return Settings::text(presetKey(chain), QString()); }

// None for a missing file or an unknown date; the preset watch then leaves the running instance as
// it is.
std::optional<QDateTime> StereoTool::modified(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    const QDateTime date = info.fileTime(QFileDevice::FileModificationTime);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// ---- Service ---------------------------------------------------------------

StereoTool& StereoTool::shared() {
    static StereoTool* instance = new StereoTool; // lives for the whole run
    return *instance;
}

StereoTool::StereoTool() = default;

// Instances still running are destroyed and the library closed before the members go.
StereoTool::~StereoTool() { stopAll(); }

void StereoTool::setHooks(Hooks newHooks) {
    hooks = std::move(newHooks);
    // restart() calls the timer factory without testing it, and calling an empty std::function
    // throws.
    if (!hooks.timer) hooks.timer = RepeatingTimer::start;
}

void StereoTool::setLibraryStatus(const QString& text) {
    // Setting the same text again emits nothing, so listeners hear real changes only.
    if (status == text) return;
    status = text;
    emit libraryStatusChanged();
}

void StereoTool::setChainStatus(Chain chain, const QString& text) {
    auto found = chainStatusMap.find(chain);
    if (found != chainStatusMap.end() && found->second == text) return;
    chainStatusMap[chain] = text;
    emit chainStatusChanged();
}

double StereoTool::sampleRate(Chain chain) const {
    const auto& rate = chain == Chain::output ? hooks.outputSampleRate : hooks.streamSampleRate;
    // A rate of zero or less is passed on as it is; the latency methods then do not ask the
    // library.
    return rate ? rate() : 48000.0; // both services start at 48 kHz
}

void StereoTool::restart() {
    stopAll();
    // The steps sit in a lambda so that each early return still reaches the hook below: the
    // processed output is restarted after a failure or a switch-off too.
    [&] {
        if (!enabled()) {
            setLibraryStatus(L("Uit"));
            return;
        }
        const QString path = Settings::text(libraryKey, QString());
        if (path.isEmpty()) {
            setLibraryStatus(L("Kies eerst de libStereoTool-bibliotheek"));
            return;
        }
        QString reason;
        auto lib = Library::open(path, &reason);
        if (!lib) {
            const QString text = L("Bibliotheek niet te laden: ") + reason;
            setLibraryStatus(text);
            logLine(AppLog::Kind::error, text);
            return;
        }
        // A Library is a plain set of pointers, and the chains keep copies of it. Only the copy in
        // `loaded` is closed, once, by stopAll().
        loaded = lib;
        if (lib->version) {
            const QString text = QString::number(lib->version());
            if (versionText != text) {
                versionText = text;
                emit versionChanged();
            }
        }
        setLibraryStatus(L("Geladen"));
        for (Chain chain : allChains()) {
            if (!Settings::flag(onOffKey(chain), false)) continue;
            // A stream that takes over the processed output needs no instance of its own, even
            // with its switch on.
            if (chain == Chain::stream && streamSource() != StreamSource::own) continue;
            start(chain, *lib);
        }
        // Reached only with a loaded library; stopAll() drops the timer before anything it looks
        // at is taken down.
        watchTimer = hooks.timer(watchIntervalMS, [this] { watchPresets(); });
    }();
    if (hooks.restartProcessedOutput) hooks.restartProcessedOutput();
}

void StereoTool::start(Chain chain, const Library& lib) {
    void* handle = lib.create(nullptr);
    if (!handle) {
        setChainStatus(chain, L("Stereo Tool kon niet starten"));
        logLine(AppLog::Kind::error, L("Stereo Tool (%1) kon niet starten").arg(name(chain)));
        return;
    }
    Instance& target = instance(chain);
    // Set before the preset and latency steps, which both reach the library through `target.lib`.
    target.lib = lib;
    // "Actief" first, so a missing preset's status is the one that stays visible.
    setChainStatus(chain, L("Actief"));
    // The preset and the latency before the instance is in place, where no audio
    // thread uses it yet.
    const QString path = presetPath(chain);
    if (!path.isEmpty()) {
        if (QFileInfo::exists(path)) presetInto(chain, handle);
        else setChainStatus(chain, L("Preset niet gevonden: ") + fileName(path));
    }
    askLatency(chain, handle);
    target.replace(handle, lib.process);
    // Only after the swap, because without an installed handle updateLatency() removes the chain's
    // figure instead of publishing it.
    updateLatency(chain);
    logLine(AppLog::Kind::info, L("Stereo Tool actief: %1").arg(name(chain)));
}

void StereoTool::stopAll() {
    // The watch goes first, so no tick can start loading a preset into a chain that is being taken
    // down.
    watchTimer.reset();
    bool changedStatus = false, changedLatency = false;
    for (Chain chain : allChains()) {
        Instance& target = instance(chain);
        // When this returns, no audio thread is still processing with the handle, so it can be
        // destroyed at once.
        void* handle = target.replace(nullptr, nullptr);
        if (handle && target.lib) target.lib->destroy(handle);
        target.lib.reset();
        target.latencySamples.reset();
        target.latencyRate = 0;
        // `|=` evaluates its right side each time, so the entry is erased even when an earlier
        // chain has already set the flag.
        changedStatus |= chainStatusMap.erase(chain) > 0;
        changedLatency |= latencyMap.erase(chain) > 0;
    }
    // Only after both chains have been destroyed: closing may unmap the code that destroy runs.
    if (loaded) {
        loaded->close();
        loaded.reset();
    }
    // Emitted at the end and at most once each, so a listener that reads back finds both chains
    // already stopped.
    if (changedStatus) emit chainStatusChanged();
    if (changedLatency) emit latencyMSChanged();
}

// The chain's preset (its file exists) loaded into `handle`, an instance no audio
// thread uses: the date, the log line and the status follow. Answers whether the
// library took it.
bool StereoTool::presetInto(Chain chain, void* handle) {
    const QString path = presetPath(chain);
    Instance& target = instance(chain);
    bool ok = false;
    if (target.lib) {
        // Named rather than temporary, because the pointer from constData() is used in two calls
        // and is valid only while the array lives.
        const QByteArray native = QFile::encodeName(path);
        // The fallback type is tried only when the first one is refused.
        ok = target.lib->loadPreset(handle, native.constData(), presetLoadType) ||
             target.lib->loadPreset(handle, native.constData(), presetLoadTypeFallback);
    }
    // The date is noted even when the library refused the file. The watch then leaves that file
    // alone until its date changes, instead of trying it again at each tick.
    if (auto date = modified(path)) presetDates[chain] = *date;
    else presetDates.erase(chain);
    if (ok) {
        logLine(AppLog::Kind::info,
                L("Stereo Tool (%1): preset %2 geladen").arg(name(chain), fileName(path)));
        // A preset that was missing at the start and has now arrived: the chain no
        // longer runs without it, so the status must not say so any more.
        auto current = chainStatusMap.find(chain);
        // Recognised by its opening words, so these must stay equal to the text that start() and
        // loadPreset() set.
        if (current != chainStatusMap.end() && current->second.startsWith(L("Preset niet gevonden: ")))
            setChainStatus(chain, L("Actief"));
    } else {
        logLine(AppLog::Kind::error,
                L("Stereo Tool (%1): preset %2 niet te laden").arg(name(chain), fileName(path)));
    }
    return ok;
}

// A preset is loaded into a new instance while the running one goes on processing;
// the new one takes over only once it has the preset, so a preset the library
// refuses leaves the last good one in force.
void StereoTool::loadPreset(Chain chain) {
    const QString path = presetPath(chain);
    if (path.isEmpty()) return;
    if (!QFileInfo::exists(path)) {
        setChainStatus(chain, L("Preset niet gevonden: ") + fileName(path));
        return;
    }
    Instance& target = instance(chain);
    // A chain that is not running has nothing to replace; start() reads the preset when it comes
    // up.
    if (!target.hasHandle() || !target.lib) return;
    void* fresh = target.lib->create(nullptr);
    if (!fresh) {
        logLine(AppLog::Kind::error, L("Stereo Tool (%1) kon niet starten").arg(name(chain)));
        return;
    }
    if (presetInto(chain, fresh)) {
        // Asked while the new instance is still out of the audio threads' reach. When the preset
        // is refused this is skipped, and the stored latency still describes the running instance.
        askLatency(chain, fresh);
        fresh = target.replace(fresh, target.lib->process); // now the old one
    }
    // Either the replaced instance or the new one whose preset was refused: exactly one handle is
    // left over on both paths.
    target.lib->destroy(fresh);
    updateLatency(chain);
}

// Main thread: the latency of `handle`, an instance no audio thread uses, at the
// chain's rate.
void StereoTool::askLatency(Chain chain, void* handle) {
    Instance& target = instance(chain);
    const double rate = sampleRate(chain);
    // Cleared first, so when the library is not asked, no figure from an earlier instance or rate
    // stays behind.
    target.latencySamples.reset();
    target.latencyRate = rate;
    if (target.lib && target.lib->latency && rate > 0)
        target.latencySamples = target.lib->latency(handle, int32_t(std::lround(rate)), true);
}

void StereoTool::watchPresets() {
    for (Chain chain : allChains()) {
        if (!instance(chain).hasHandle()) continue;
        const QString path = presetPath(chain);
        if (path.isEmpty()) continue;
        const auto date = modified(path);
        // While the file is absent, for instance during a save that replaces it, the running
        // preset stays in force.
        if (!date) continue;
        auto known = presetDates.find(chain);
        // Any difference counts, not just a later date, so putting back an older copy of the
        // preset also reloads it.
        if (known != presetDates.end() && known->second == *date) continue;
        loadPreset(chain);
    }
}

// The running instance is never asked (an audio thread may be processing with
// it): its latency was asked before it took over, and at another rate an
// instance made for the purpose, with the same preset, is asked instead.
void StereoTool::updateLatency(Chain chain) {
    const double rate = sampleRate(chain);
    Instance& target = instance(chain);
    std::optional<int32_t> samples;
    if (target.hasHandle() && target.lib && target.lib->latency && rate > 0) {
        // The figure is kept per rate, so a probe is made only when the chain's rate differs from
        // the one last asked for.
        if (target.latencyRate != rate) {
            if (void* probe = target.lib->create(nullptr)) {
                const QString path = presetPath(chain);
                if (!path.isEmpty() && QFileInfo::exists(path)) {
                    const QByteArray native = QFile::encodeName(path);
                    // Not through presetInto(): the probe is thrown away, so it must not touch the
                    // preset date, the status or the log.
                    if (!target.lib->loadPreset(probe, native.constData(), presetLoadType))
                        target.lib->loadPreset(probe, native.constData(), presetLoadTypeFallback);
                }
                askLatency(chain, probe);
                // The probe was never installed, so it can go without waiting for audio threads.
                target.lib->destroy(probe);
            }
        }
        samples = target.latencySamples;
    }
    if (samples && *samples >= 0) {
        // For example, 4800 samples at 48000 Hz give 100 ms.
        const double ms = double(*samples) / rate * 1000.0;
        auto found = latencyMap.find(chain);
        if (found == latencyMap.end() || found->second != ms) {
            latencyMap[chain] = ms;
            emit latencyMSChanged();
        }
    } else if (latencyMap.erase(chain) > 0) {
        emit latencyMSChanged();
    }
}

} // namespace vorn
