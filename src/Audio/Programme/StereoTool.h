#pragma once

#include "Audio/Engine/RenderEpoch.h"
#include "Audio/RepeatingTimer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vorn {

// The link to the outside Stereo Tool processing library: a closed library file
// the user chooses, loaded at run time. Up to two independent library instances
// ("chains") run: `output` for the processed output, `stream` for the stream
// encoder. Each loads its own preset, reloaded within 2 s when the file is saved
// again. Main thread, except Instance::process.
class StereoTool : public QObject {
    Q_OBJECT
public:
    enum class Chain { output, stream };
    enum class StreamSource { own, output };

    // The library's entry points, as the library exports them.
    using CreateFunction = void* (*)(const char*);
    using DeleteFunction = void (*)(void*);
    using ProcessFunction = void (*)(void*, float*, int32_t frames, int32_t channels, int32_t sampleRate);
    using LoadPresetFunction = bool (*)(void*, const char* path, int32_t loadType);
    using VersionFunction = int32_t (*)();
    using LatencyFunction = int32_t (*)(void*, int32_t sampleRate, bool);

    struct Library {
        void* handle = nullptr;
        CreateFunction create = nullptr;         // "stereoTool_Create"
        DeleteFunction destroy = nullptr;        // "stereoTool_Delete"
        ProcessFunction process = nullptr;       // "stereoTool_Process"
        LoadPresetFunction loadPreset = nullptr; // "stereoTool_LoadPreset"
        VersionFunction version = nullptr;       // "stereoTool_GetSoftwareVersion", optional
        LatencyFunction latency = nullptr;       // "stereoTool_GetLatency2", optional

        // Loads the library at `path`: only an absolute path to a regular file that
        // no other user can write (owned by us or by root, no group or world write
        // bit) is opened at all. A library without the four needed entry points is
        // closed again. None on failure, with the reason in `reason` when given.
        static std::optional<Library> open(const QString& path, QString* reason = nullptr);
        void close() const;
    };

    // One chain's library instance. The audio thread uses only the installed
    // state, which the main thread replaces whole by one pointer swap: a new
    // instance is made and readied (its preset loaded, its latency asked) where no
    // audio thread can see it, and the one it replaces is deleted once no audio
    // thread can still be processing with it. Every block is processed by one of
    // them; none goes out unprocessed because the main thread is busy.
    class Instance {
    public:
        static constexpr int maximumFrames = 8192;
        struct State {
            void* handle = nullptr;
            ProcessFunction process = nullptr;
        };

        Instance();
        Instance(const Instance&) = delete;
        Instance& operator=(const Instance&) = delete;

        // Audio thread: processes the two channels in place, in runs of at most 8192
        // frames. False when not running or `count` < 1: the block is then left
        // untouched and goes on unprocessed.
        bool process(float* left, float* right, int count, double sampleRate) noexcept;

        bool hasHandle() const { return installed != nullptr; } // main thread
        // Main thread: puts `handle` (none: no instance) in place and answers the
        // handle it replaced, which no audio thread uses any more.
        void* replace(void* handle, ProcessFunction process);

        std::optional<Library> lib;
        // The running instance's latency in samples and the rate it was asked for.
        std::optional<int32_t> latencySamples;
        double latencyRate = 0;

    private:
        std::unique_ptr<State> installed;          // main thread
        std::atomic<const State*> current{nullptr}; // what the audio thread reads
        RenderEpoch users;
        std::unique_ptr<float[]> interleaved; // 8192 stereo frames
    };

    // What the link needs of the services above and beside it, filled in at start-up.
    struct Hooks {
        std::function<double()> outputSampleRate; // the processed output's rate
        std::function<double()> streamSampleRate; // the programme input's rate
        std::function<void()> restartProcessedOutput;
        RepeatingTimer::Factory timer = RepeatingTimer::start;
    };

    static StereoTool& shared();
    StereoTool();
    ~StereoTool() override;

    void setHooks(Hooks hooks);
    const Hooks& currentHooks() const { return hooks; } // to change one hook and keep the others

    static QString toString(Chain chain);
    static std::optional<Chain> chainFromString(const QString& text);
    static const QList<Chain>& allChains();
    static QString name(Chain chain); // localised
    static QString onOffKey(Chain chain);
    static QString presetKey(Chain chain);
    static QString toString(StreamSource source);
    static QString label(StreamSource source); // localised
    static StreamSource streamSource();        // any thread

    const QString& libraryStatus() const { return status; }
    const std::optional<QString>& version() const { return versionText; }
    const std::map<Chain, QString>& chainStatus() const { return chainStatusMap; }
    const std::map<Chain, double>& latencyMS() const { return latencyMap; }
    Instance& output() { return outputInstance; }
    Instance& stream() { return streamInstance; }
    Instance& instance(Chain chain) { return chain == Chain::output ? outputInstance : streamInstance; }
    const std::optional<Library>& library() const { return loaded; }

    static bool enabled();
    void restart();
    void stopAll();
    void loadPreset(Chain chain);
    void updateLatency(Chain chain);

    static QString presetPath(Chain chain);
    static std::optional<QDateTime> modified(const QString& path);

signals:
    void libraryStatusChanged();
    void versionChanged();
    void chainStatusChanged();
    void latencyMSChanged();

private:
    void start(Chain chain, const Library& lib);
    bool presetInto(Chain chain, void* handle);
    void askLatency(Chain chain, void* handle);
    void watchPresets();
    void setLibraryStatus(const QString& text);
    void setChainStatus(Chain chain, const QString& text);
    void removeChain(Chain chain);
    double sampleRate(Chain chain) const;

    QString status;
    std::optional<QString> versionText;
    std::map<Chain, QString> chainStatusMap;
    std::map<Chain, double> latencyMap;
    Instance outputInstance;
    Instance streamInstance;
    std::optional<Library> loaded;
    std::map<Chain, QDateTime> presetDates;
    RepeatingTimer::Handle watchTimer;
    Hooks hooks;
};

} // namespace vorn
