#include "Broadcast/StreamEncoder.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Broadcast/AACEncoder.h"
#include "Broadcast/StreamMonitor.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/Settings.h"
#include "Plugins/StreamEffects.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace vorn {

namespace {

const QString enabledKey = QStringLiteral("enc.enabled");
const QString hostKey = QStringLiteral("enc.host");
const QString portKey = QStringLiteral("enc.port");
const QString mountKey = QStringLiteral("enc.mount");
const QString userKey = QStringLiteral("enc.user");
const QString bitrateKey = QStringLiteral("enc.bitrate");
const QString nameKey = QStringLiteral("enc.name");
const QString streamHostKey = QStringLiteral("stream.host");
const QString streamPortKey = QStringLiteral("stream.port");
const QString streamMountKey = QStringLiteral("stream.mount");
const QString stereoToolKey = QStringLiteral("stereotool.enabled");
const QString passwordAccount = QStringLiteral("encoder");

constexpr int pullFrames = 48000;
constexpr qint64 pendingLimit = 262143; // 256 KiB − 1: about 16 s at 128 kbit/s
constexpr int answerBytes = 4096;
constexpr int pumpMS = 50;
constexpr int monitorPumpMS = 20;
constexpr int answerWaitMS = 3000;
constexpr int retryMS = 5000;
constexpr qint64 sentStep = 65536;

// A setting as the head will carry it, with the key it came from.
struct Setting {
    QString value;
    QString key;
};

// "enc.<x>" as stored; when absent, the stream-title server's key; else the default.
Setting withFallback(const QString& key, const QString& fallbackKey, const QString& fallback) {
    if (const auto stored = Settings::text(key)) return {*stored, key};
    if (const auto stored = Settings::text(fallbackKey)) return {*stored, fallbackKey};
    return {fallback, key};
}

Setting host() {
    Setting setting = withFallback(hostKey, streamHostKey, QString());
    setting.value = setting.value.trimmed();
    return setting;
}

QString slashed(QString mount) {
    if (!mount.startsWith(QLatin1Char('/'))) mount.prepend(QLatin1Char('/'));
    return mount;
}

Setting mount() {
    if (const auto stored = Settings::text(mountKey)) return {slashed(*stored), mountKey};
    return {StreamEncoder::fallbackMount(), streamMountKey};
}

qint64 port() {
    if (const auto stored = Settings::integer(portKey)) return *stored;
    return Settings::integer(streamPortKey, 8000);
}

int bitrate() {
    const qint64 stored = Settings::integer(bitrateKey, 128);
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min() / 1000,
                                  std::numeric_limits<int>::max() / 1000));
}

// A value with a control character (a line break among them) would add a line to the head.
bool fitsInHead(const QString& value) {
    return std::none_of(value.begin(), value.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The status code of an HTTP or ICY status line: its second word, when that is a
// whole decimal number (an optional sign, digits, nothing more).
std::optional<qint64> statusCode(const QString& firstLine) {
    const QStringList words = firstLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) return std::nullopt;
    const QString& word = words[1];
    const int digitsFrom = word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (word.size() == digitsFrom) return std::nullopt;
    for (int i = digitsFrom; i < word.size(); ++i)
        if (word[i] < QLatin1Char('0') || word[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 code = word.toLongLong(&ok);
    return ok ? std::optional<qint64>(code) : std::nullopt;
}

} // namespace

// The encoder's own side, on its queue: the connection, the pumps and the retry. Its
// sockets and timers live under the queue's context, so their signals run there too.
class StreamEncoder::Link {
public:
    Link(StreamEncoder& owner, Chain chain, QObject* context)
        : owner(owner), chain(std::move(chain)), context(context), scratchL(pullFrames), scratchR(pullFrames) {
        if (!this->chain.capturing) this->chain.capturing = [input = this->chain.input] { return input->capturing(); };
    }

    void start() {
        if (running) return;
        running = true;
        connectNow();
    }

    void restart() {
        end(std::nullopt);
        if (Settings::flag(enabledKey, false)) start();
    }

    void end(std::optional<QString> reason) {
        running = false;
        waitingForInput = false;
        stopTimer(retry);
        tearDown();
        post([reason](StreamEncoder& encoder) {
            encoder.publishEnd(reason ? Phase::waiting(*reason) : Phase());
        });
    }

    // The programme input started or stopped: a connect that waits for it goes now.
    void inputChanged() {
        if (!running || !waitingForInput || !chain.capturing()) return;
        stopTimer(retry);
        connectNow();
    }

    void syncMonitorPump() {
        const bool wanted = (chain.monitor->running() ||
                             chain.input->sourceCode() == ProgramInput::code(ProgramInput::MeterSource::stream)) &&
                            !sending;
        if (wanted) {
            if (monitorPump) return;
            usingProcessed = false;
            chain.input->tap().setActive(true);
            monitorPump = makeTimer(monitorPumpMS, [this] {
                if (!sending) pull();
            });
            return;
        }
        if (!monitorPump) return;
        stopTimer(monitorPump);
        if (!sending) {
            chain.input->tap().setActive(false);
            chain.processed->streamTap().setActive(false);
        }
    }

    void shutDown() {
        running = false;
        stopTimer(retry);
        tearDown();
        stopTimer(monitorPump);
        chain.input->tap().setActive(false);
    }

private:
    // Runs on the main thread with the service, unless the service is gone by then.
    template <typename Task> void post(Task task) {
        QMetaObject::invokeMethod(&owner, [encoder = &owner, task] { task(*encoder); }, Qt::QueuedConnection);
    }

    // ---- Connecting ----------------------------------------------------------

    void connectNow() {
        if (!running) return;
        const Setting server = host();
        if (server.value.isEmpty()) return end(L("Geen server ingesteld"));
        const qint64 storedPort = port();
        const Setting mountPoint = mount();
        const Setting user{Settings::text(userKey, QStringLiteral("source")), userKey};
        const Setting name{Settings::text(nameKey, QStringLiteral("Vorn Playout")), nameKey};
        for (const Setting* setting : {&mountPoint, &server, &user, &name})
            if (!fitsInHead(setting->value)) {
                // It stays off until it is asked to start again: said once per request.
                const QString refusal = L("Ongeldige instelling: %1").arg(setting->key);
                AppLog::shared().log(AppLog::Kind::error, refusal);
                return end(refusal);
            }
        if (!chain.capturing()) return waitForInput();
        waitingForInput = false;

        hostText = server.value;
        mountText = mountPoint.value;
        portText = QString::number(storedPort);
        kbps = bitrate();
        head = sourceHead(user.value, name.value);
        post([](StreamEncoder& encoder) { encoder.publishPhase({Phase::Kind::connecting}); });

        auto* socket = new QTcpSocket(context);
        connection = socket;
        answered = false;
        headSent = false;
        headBytesLeft = 0;
        QObject::connect(socket, &QTcpSocket::connected, context, [this, socket] {
            if (socket == connection) sendHead();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, context, [this, socket] {
            if (socket == connection) received();
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, context, [this, socket](qint64 bytes) {
            if (socket == connection) written(bytes);
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, context, [this, socket](QAbstractSocket::SocketError error) {
            if (socket == connection) failed(error);
        });
        socket->connectToHost(hostText, quint16(std::clamp<qint64>(storedPort, 0, 65535)));
    }

    QByteArray sourceHead(const QString& user, const QString& name) const {
        const QString password = Keychain::read(passwordAccount).password.value_or(QString());
        const QByteArray credentials = (user + QLatin1Char(':') + password).toUtf8().toBase64();
        // The head names the encoder's output rate, which follows the source's.
        const int rate = sourceRate() == 44100 ? 44100 : 48000;
        const QString text = QStringLiteral("PUT ") + mountText + QStringLiteral(" HTTP/1.1\r\n") +
                             QStringLiteral("Host: ") + hostText + QLatin1Char(':') + portText +
                             QStringLiteral("\r\n") + QStringLiteral("Authorization: Basic ") +
                             QString::fromLatin1(credentials) + QStringLiteral("\r\n") +
                             QStringLiteral("User-Agent: Vorn Playout\r\n") +
                             QStringLiteral("Content-Type: audio/aac\r\n") + QStringLiteral("Ice-Name: ") + name +
                             QStringLiteral("\r\n") + QStringLiteral("Ice-Public: 0\r\n") +
                             QStringLiteral("Ice-Audio-Info: ice-samplerate=%1;ice-bitrate=%2;ice-channels=2\r\n")
                                 .arg(rate)
                                 .arg(kbps) +
                             QStringLiteral("Ice-Bitrate: %1\r\n").arg(kbps) +
                             QStringLiteral("Expect: 100-continue\r\n\r\n");
        return text.toUtf8();
    }

    void sendHead() {
        headSent = true;
        headBytesLeft = head.size();
        connection->write(head);
        head.clear();
        // A server that says nothing within 3 s is streamed to anyway.
        stopTimer(answerWait);
        answerWait = makeTimer(answerWaitMS, [this, socket = connection] {
            stopTimer(answerWait);
            if (answered || socket != connection || sending) return;
            answered = true;
            startEncoding();
        });
    }

    void received() {
        if (sending) {
            connection->readAll(); // the live connection's bytes mean nothing
            return;
        }
        if (answered) return;
        answer(connection->read(answerBytes), std::nullopt);
    }

    void answer(const QByteArray& bytes, const std::optional<QString>& receiveError) {
        answered = true;
        stopTimer(answerWait);
        const QString text = QString::fromUtf8(bytes);
        const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"));
        const QString firstLine = lineEnd < 0 ? text : text.left(lineEnd);
        const auto code = statusCode(firstLine);
        if (code == 100 || code == 200) return startEncoding();
        if (code == 401) {
            const QString server = hostText;
            end(L("Server weigert: wachtwoord of gebruiker klopt niet"));
            AppLog::shared().log(AppLog::Kind::error, L("Streaming-encoder: wachtwoord geweigerd door %1").arg(server));
            return;
        }
        if (code == 403) return scheduleRetry(L("mountpoint %1 is bezet of niet toegestaan").arg(mountText));
        if (receiveError) return scheduleRetry(*receiveError);
        scheduleRetry(firstLine.isEmpty() ? L("geen antwoord van de server") : firstLine);
    }

    void failed(QAbstractSocket::SocketError error) {
        // The server closing is the end of its answer, or of the stream: no fault of the network.
        const bool closed = error == QAbstractSocket::RemoteHostClosedError;
        const QString description = connection->errorString();
        if (sending) return scheduleRetry(closed ? L("server heeft de verbinding gesloten") : description);
        if (headSent && !answered)
            return answer(connection->read(answerBytes), closed ? std::nullopt : std::optional(description));
        scheduleRetry(description);
    }

    // ---- Streaming -----------------------------------------------------------

    void startEncoding() {
        aac = AACEncoder::create(sourceRate(), kbps, 2);
        if (!aac) return end(L("AAC-encoder niet beschikbaar"));
        stopTimer(monitorPump); // the encoding pump feeds the meter from now on; the taps stay as they are
        sending = true;
        counter = 0;
        usingProcessed = false;
        chain.input->tap().setActive(true); // streaming starts with fresh audio
        AppLog::shared().log(AppLog::Kind::info, L("Streaming-encoder live: %1:%2%3 · AAC %4 kbit/s")
                                                     .arg(hostText, portText, mountText, QString::number(kbps)));
        post([](StreamEncoder& encoder) { encoder.publishPhase({Phase::Kind::live}); });
        pump = makeTimer(pumpMS, [this] { encodeAvailable(); });
        connection->readAll();
    }

    void encodeAvailable() {
        if (!sending || !connection || !aac) return;
        if (connection->bytesToWrite() > pendingLimit) return; // the audio waits in the tap
        const auto [frames, rate] = pull();
        if (frames == 0) return;
        if (rate != aac->inputSampleRate()) {
            // Coded at the old rate the stream would play at the wrong speed: start
            // again at once, so that the head and the encoder carry the new rate.
            tearDown();
            return connectNow();
        }
        const QByteArray data = aac->encode(scratchL.data(), scratchR.data(), frames);
        if (!data.isEmpty()) connection->write(data);
    }

    void written(qint64 bytes) {
        const qint64 ofHead = std::min(bytes, headBytesLeft);
        headBytesLeft -= ofHead;
        const qint64 n = bytes - ofHead;
        if (n <= 0 || !sending) return;
        counter += n;
        if (counter % sentStep < n)
            post([count = counter](StreamEncoder& encoder) { encoder.publishSentBytes(count); });
    }

    bool wantsProcessed() const {
        return Settings::flag(stereoToolKey, false) && StereoTool::streamSource() == StereoTool::StreamSource::output;
    }

    // The rate of the source the next pull reads.
    double sourceRate() const {
        return wantsProcessed() && chain.processed->running() ? chain.processed->sampleRate()
                                                              : chain.input->sampleRate();
    }

    struct Pulled {
        int64_t frames = 0;
        double rate = 0;
    };

    // One block of the stream chain into the scratch buffers, handed on to the
    // plug-ins and the meter.
    Pulled pull() {
        ProgramInput& input = *chain.input;
        ProcessedOutput& processed = *chain.processed;
        Pulled block;
        bool done = false;
        if (wantsProcessed()) {
            const bool processedRuns = processed.running();
            if (processedRuns != usingProcessed) {
                usingProcessed = processedRuns;
                (processedRuns ? processed.streamTap() : input.tap()).setActive(true);
            }
            if (processedRuns) {
                // Already through the output chain's Stereo Tool.
                block = {processed.streamTap().read(scratchL.data(), scratchR.data(), pullFrames),
                         processed.sampleRate()};
                done = true;
            }
        }
        if (!done) {
            if (usingProcessed) {
                usingProcessed = false;
                input.tap().setActive(true);
            }
            block = {input.tap().read(scratchL.data(), scratchR.data(), pullFrames), input.sampleRate()};
            if (block.frames > 0)
                chain.tool->stream().process(scratchL.data(), scratchR.data(), int(block.frames), block.rate);
        }
        if (block.frames > 0) {
            chain.effects->process(scratchL.data(), scratchR.data(), block.frames, block.rate);
            chain.monitor->ring().write(scratchL.data(), scratchR.data(), block.frames);
            input.meterFeed(ProgramInput::MeterSource::stream, scratchL.data(), scratchR.data(), int(block.frames));
        }
        return block;
    }

    // ---- Failing and ending --------------------------------------------------

    // Without the programme there is nothing to send: the connect is tried again every
    // 5 s, and at once when the input starts. One line per spell of waiting, not one
    // every 5 s for as long as the input stays off.
    void waitForInput() {
        const bool firstAttempt = !waitingForInput;
        waitingForInput = true;
        scheduleRetry(L("program-ingang staat uit"), firstAttempt);
    }

    void scheduleRetry(const QString& reason, bool logged = true) {
        tearDown();
        if (!running) return;
        // The line first: whoever sees the phase finds it in the log.
        if (logged)
            AppLog::shared().log(AppLog::Kind::warning, L("Streaming-encoder: %1 – opnieuw over 5 s").arg(reason));
        post([reason](StreamEncoder& encoder) { encoder.publishPhase(Phase::waiting(reason)); });
        stopTimer(retry);
        retry = makeTimer(retryMS, [this] {
            stopTimer(retry);
            if (running) connectNow();
        });
    }

    void tearDown() {
        stopTimer(pump);
        stopTimer(answerWait);
        if (connection) {
            connection->disconnect(context);
            connection->abort();
            connection->deleteLater();
            connection = nullptr;
        }
        aac.reset();
        chain.input->tap().setActive(false);
        chain.processed->streamTap().setActive(false);
        usingProcessed = false;
        sending = false;
        headBytesLeft = 0;
        syncMonitorPump();
    }

    // ---- Timers --------------------------------------------------------------

    // A precise repeating timer on the queue; the one-shot uses stop themselves in their task.
    QTimer* makeTimer(int milliseconds, std::function<void()> task) {
        auto* timer = new QTimer(context);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(milliseconds);
        QObject::connect(timer, &QTimer::timeout, context, std::move(task));
        timer->start();
        return timer;
    }
    static void stopTimer(QTimer*& timer) {
        if (!timer) return;
        timer->stop();
        timer->deleteLater();
        timer = nullptr;
    }

    StreamEncoder& owner;
    Chain chain;
    QObject* context;
    QTcpSocket* connection = nullptr;
    std::unique_ptr<AACEncoder> aac;
    QTimer* pump = nullptr;
    QTimer* retry = nullptr;
    QTimer* answerWait = nullptr;
    QTimer* monitorPump = nullptr;
    bool running = false;
    bool waitingForInput = false; // the last connect found the programme input off
    bool sending = false;
    bool answered = false;
    bool headSent = false;
    qint64 counter = 0;
    qint64 headBytesLeft = 0;
    std::vector<float> scratchL, scratchR;
    bool usingProcessed = false;
    // Of the current connection, as the head and the log lines give them.
    QString hostText, mountText, portText;
    int kbps = 128;
    QByteArray head;
};

// ---- The service ------------------------------------------------------------

StreamEncoder& StreamEncoder::shared() {
    static StreamEncoder* encoder =
        new StreamEncoder({&ProgramInput::shared(), &ProcessedOutput::shared(), &StereoTool::shared(),
                           &StreamEffects::shared(), &StreamMonitor::shared(), {}});
    return *encoder; // lives for the whole run
}

StreamEncoder::StreamEncoder(Chain chain)
    : queue(QStringLiteral("Vorn encoder"), QThread::HighPriority),
      link(std::make_unique<Link>(*this, chain, queue.context())) {
    if (chain.input) connect(chain.input, &ProgramInput::statusChanged, this, &StreamEncoder::inputChanged);
}

StreamEncoder::~StreamEncoder() {
    queue.sync([this] { link->shutDown(); });
}

void StreamEncoder::start() {
    queue.async([this] { link->start(); });
}

void StreamEncoder::stop() {
    queue.async([this] { link->end(std::nullopt); });
}

void StreamEncoder::restart() {
    queue.async([this] { link->restart(); });
}

void StreamEncoder::inputChanged() {
    queue.async([this] { link->inputChanged(); });
}

void StreamEncoder::updateMonitorPump() {
    queue.async([this] { link->syncMonitorPump(); });
}

QString StreamEncoder::fallbackMount() { return slashed(Settings::text(streamMountKey, QStringLiteral("/stream"))); }

void StreamEncoder::publishPhase(const Phase& phase) {
    if (phase == currentPhase) return;
    if (phase.kind == Phase::Kind::live) {
        live = Clock::now();
        emit liveSinceChanged();
    } else if (phase.kind == Phase::Kind::waiting && live) {
        live.reset();
        emit liveSinceChanged();
    }
    currentPhase = phase;
    emit phaseChanged();
}

void StreamEncoder::publishEnd(const Phase& phase) {
    publishPhase(phase);
    if (live) {
        live.reset();
        emit liveSinceChanged();
    }
}

void StreamEncoder::publishSentBytes(qint64 bytes) {
    if (bytes == sent) return;
    sent = bytes;
    emit sentBytesChanged();
}

} // namespace vorn
