// Speaking the report into a file: the library synthesizer on its own thread, watched from
// the main thread, and the espeak-ng program when the library gives no audio.
#include "Traffic/TrafficSpeech.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sndfile.h>
#include <vector>

namespace vorn {

namespace {

// A WAV in memory, as libsndfile reads it.
struct MemoryFile {
    const QByteArray& bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* data) { return static_cast<MemoryFile*>(data)->bytes.size(); }

sf_count_t memorySeek(sf_count_t offset, int whence, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes.size() : 0;
    const sf_count_t target = base + offset;
    if (target < 0 || target > file->bytes.size()) return -1;
    file->position = target;
    return target;
}

sf_count_t memoryRead(void* to, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const sf_count_t available = std::min<sf_count_t>(count, file->bytes.size() - file->position);
    std::memcpy(to, file->bytes.constData() + file->position, size_t(available));
    file->position += available;
    return available;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* data) { return static_cast<MemoryFile*>(data)->position; }

// The program's WAV (its header sizes left open, as a pipe allows) as a 16-bit AIFF file.
bool writeAiff(const QByteArray& wav, const QString& path) {
    MemoryFile memory{wav};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO in{};
    SNDFILE* source = sf_open_virtual(&io, SFM_READ, &in, &memory);
    if (!source) return false;
    SF_INFO out{};
    out.samplerate = in.samplerate;
    out.channels = in.channels;
    out.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* target = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &out);
    bool written = target != nullptr;
    sf_count_t frames = 0;
    if (target) {
        std::vector<short> block(size_t(4096) * size_t(std::max(in.channels, 1)));
        for (sf_count_t read; (read = sf_readf_short(source, block.data(), 4096)) > 0;) {
            written = written && sf_writef_short(target, block.data(), read) == read;
            frames += read;
        }
        written = sf_close(target) == 0 && written;
    }
    sf_close(source);
    return written && frames > 0;
}

} // namespace

// What the synthesis thread and the watchdog share, always under its lock.
struct TrafficSpeech::WriteState {
    std::mutex mutex;
    QString target;
    int rate = 0;
    SNDFILE* file = nullptr;
    std::optional<QString> error;
    double last = 0;
    bool ended = false;
    // Set when the rendering is over: no buffer after it opens or writes the file (a
    // second open would empty it), and the synthesis is told to stop.
    bool stopped = false;

    ~WriteState() { closeFile(); }
    void closeFile() {
        if (file) sf_close(file);
        file = nullptr;
    }

    // Synthesis thread: one buffer, or (nullptr, 0) at the end. False stops the synthesis.
    bool take(const short* samples, int count) {
        std::lock_guard lock(mutex);
        if (stopped) return false;
        if (!samples) {
            ended = true;
            return true;
        }
        if (count <= 0) return true;
        if (!file && !error) {
            SF_INFO info{};
            info.samplerate = rate;
            info.channels = 1;
            info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
            file = sf_open(QFile::encodeName(target).constData(), SFM_WRITE, &info);
            if (!file)
                error = L("bestand niet aan te maken (%1)").arg(QString::fromUtf8(sf_strerror(nullptr)));
        }
        if (file && sf_writef_short(file, samples, count) != count)
            error = L("schrijven mislukt (%1)").arg(QString::fromUtf8(sf_strerror(file)));
        last = Clock::elapsed();
        return true;
    }
};

// One rendering, from the start to its one result.
struct TrafficSpeech::Rendering {
    QString text;
    Voice voice;
    QString base; // the path without extension
    std::shared_ptr<WriteState> state = std::make_shared<WriteState>();
    double start = 0;
    RepeatingTimer::Handle watchdog;
    std::function<void(std::optional<QUrl>)> completion;
    bool finished = false;
    // The fallback program while it works.
    QProcess* legacy = nullptr;
    Done legacyDone;
    QString legacyPath;
    RepeatingTimer::Handle legacyLimit;
};

TrafficSpeech::~TrafficSpeech() {
    // A synthesis still running stops at its next buffer, so the speech thread can end.
    if (current) {
        std::lock_guard lock(current->state->mutex);
        current->state->stopped = true;
    }
}

namespace {

// "Verkeer 2026-03-05_10-00-00", with " 2", " 3", … when a report of that second exists.
QString freeBase(const QString& folder, const QString& name) {
    const auto taken = [](const QString& base) {
        return QFileInfo::exists(base + QStringLiteral(".caf")) ||
               QFileInfo::exists(base + QStringLiteral(".aiff"));
    };
    const QString first = folder + QLatin1Char('/') + name;
    QString base = first;
    for (int n = 2; taken(base); ++n) base = first + QLatin1Char(' ') + QString::number(n);
    return base;
}

} // namespace

void TrafficSpeech::render(const QString& text, const Voice& speaker,
                           std::function<void(std::optional<QUrl>)> completion) {
    setBusy(true);
    const QString reports = folder();
    QDir().mkpath(reports); // a failure shows as the file's error
    cleanUp(reports);

    auto run = std::make_shared<Rendering>();
    run->text = text;
    run->voice = speaker;
    run->base = freeBase(reports, QStringLiteral("Verkeer ") +
                                      Clock::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    run->completion = std::move(completion);
    run->state->target = run->base + QStringLiteral(".caf");
    run->state->rate = options.synthesisRate > 0 ? options.synthesisRate : EspeakEngine::sampleRate();
    current = run;

    synthesizer.async([synthesize = options.synthesize, text, identifier = speaker.identifier,
                       wordsPerMinute = wordsPerMinute(rate()), state = run->state] {
        synthesize(text, identifier, wordsPerMinute,
                   [state](const short* samples, int count) { return state->take(samples, count); });
    });
    run->start = Clock::elapsed();
    std::weak_ptr<bool> living = alive;
    run->watchdog = options.timers(int(watchdogSeconds * 1000), [this, living] {
        if (!living.expired()) watch();
    });
}

void TrafficSpeech::watch() {
    const std::shared_ptr<Rendering> run = current;
    if (!run || run->finished) return;
    WriteState& state = *run->state;
    bool hasFile, ended;
    double last;
    std::optional<QString> error;
    {
        std::lock_guard lock(state.mutex);
        hasFile = state.file != nullptr;
        ended = state.ended;
        last = state.last;
        error = state.error;
    }
    const double now = Clock::elapsed();
    if (error) {
        finish(std::nullopt, error);
    } else if (hasFile && (ended || now - last > quietSeconds)) {
        finish(QUrl::fromLocalFile(state.target), std::nullopt);
    } else if (!hasFile && now - run->start > firstAudioSeconds) {
        run->watchdog.reset();
        {
            std::lock_guard lock(state.mutex);
            state.stopped = true;
        }
        std::weak_ptr<bool> living = alive;
        renderFallback(run->text, run->voice, run->base + QStringLiteral(".aiff"),
                       [this, living](std::optional<QUrl> file, std::optional<QString> failure) {
                           if (!living.expired()) finish(std::move(file), std::move(failure));
                       });
    }
}

void TrafficSpeech::finish(std::optional<QUrl> file, std::optional<QString> error) {
    const std::shared_ptr<Rendering> run = current;
    if (!run) return;
    {
        // The file is closed now, before anyone reads it; nothing more is written to it.
        std::lock_guard lock(run->state->mutex);
        run->state->stopped = true;
        run->state->closeFile();
    }
    run->watchdog.reset();
    std::weak_ptr<bool> living = alive;
    MainThread::post([this, living, run, file = std::move(file), error = std::move(error)] {
        if (living.expired() || run->finished) return;
        run->finished = true;
        if (current == run) current.reset();
        setBusy(false);
        if (error) AppLog::shared().log(AppLog::Kind::error, L("Verkeer voorlezen: %1").arg(*error));
        const auto completion = std::move(run->completion);
        completion(file);
    });
}

void TrafficSpeech::renderFallback(const QString& text, const Voice& speaker, const QString& path,
                                   Done done) {
    const std::shared_ptr<Rendering> run = current;
    auto* process = new QProcess(this);
    run->legacy = process;
    run->legacyDone = std::move(done);
    run->legacyPath = path;
    const auto report = [run](QProcess* from, std::optional<QUrl> file, std::optional<QString> failure) {
        if (run->legacy != from || !run->legacyDone) return;
        run->legacy = nullptr;
        run->legacyLimit.reset();
        // A program just killed is reaped first; the object goes once it has ended.
        if (from->state() == QProcess::NotRunning) from->deleteLater();
        else QObject::connect(from, &QProcess::finished, from, &QObject::deleteLater);
        const Done done = std::move(run->legacyDone);
        run->legacyDone = nullptr;
        done(std::move(file), std::move(failure));
    };
    connect(process, &QProcess::errorOccurred, this, [process, report](QProcess::ProcessError problem) {
        if (problem == QProcess::FailedToStart)
            report(process, std::nullopt, L("audio maken mislukt (ook niet via de oudere methode)"));
    });
    connect(
        process, &QProcess::finished, this, [process, report, path](int code, QProcess::ExitStatus status) {
            const bool made = status == QProcess::NormalExit && code == 0 &&
                              writeAiff(process->readAllStandardOutput(), path) && QFileInfo::exists(path);
            if (made) report(process, QUrl::fromLocalFile(path), std::nullopt);
            else report(process, std::nullopt, L("audio maken mislukt (oudere methode)"));
        });
    // The text goes in on standard input and the audio comes out as WAV on standard
    // output: nothing of the report is ever part of a command line.
    process->start(options.fallbackProgram, {QStringLiteral("-v"), speaker.identifier, QStringLiteral("-s"),
                                             QString::number(wordsPerMinute(rate())),
                                             QStringLiteral("--stdin"), QStringLiteral("--stdout")});
    if (run->legacy != process) return; // it could not start
    process->write(text.toUtf8());
    process->closeWriteChannel();
    run->legacyLimit = options.timers(fallbackLimitMilliseconds, [process, report] {
        process->kill();
        report(process, std::nullopt, L("audio maken duurde te lang"));
    });
}

} // namespace vorn
