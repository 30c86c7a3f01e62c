/*
 * Runs one internet radio connection on its own network thread, from the HTTP answer to the
 * decoder that fills the ring. connect and resolvePlaylist copy the callbacks into a shared
 * Session and queue work for that thread; a play list is fetched first and leads to connectTo with
 * the address found in it. Each answer is judged, then its bytes go through the metadata splitter,
 * if there is one, to the decoder. Errors, titles and the format are posted back to the main
 * thread. stop sets a flag that the stages check, then queues the teardown and the end of the
 * thread.
 */
#include "Audio/Streams/StreamSource.h"

#include "Audio/Streams/StreamDecoder.h"
#include "Audio/Streams/StreamReader.h"
#include "Core/AppLanguage.h"
#include "Core/MainThread.h"

#include <QStringDecoder>
#include <QThread>
#include <atomic>
#include <limits>

namespace vorn {

namespace {

constexpr qint64 playlistBodyBytes = 256 * 1024; // a play list is a few lines; anything longer is not one
constexpr double streamIdleTimeout = 15;
constexpr double playlistIdleTimeout = 60;

// Valid UTF-8 as such, anything else as ISO Latin-1 (which every byte string is).
QString decodeText(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error as well, so such text is
    // read as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // A byte order mark left in front would keep the first play-list line from matching "http".
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

QString pathExtension(const QUrl& url) {
    const QString path = url.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that starts with its only dot has no extension: "Live.PLS" gives "pls", but ".pls"
    // gives nothing.
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0a || u == 0x0b || u == 0x0c || u == 0x0d || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A whole-string decimal integer with an optional sign, within int.
std::optional<int> signedDecimal(const QByteArray& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Empty text, which is what a missing header comes to, and a lone sign both end here.
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value stays far from the 64-bit limit however long the text
        // is.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return int(negative ? -value : value);
}

} // namespace

// The network thread of one source: its event loop runs every callback of the HTTP
// reader one at a time.
class StreamThread : public QThread {
public:
    StreamThread() : context(new QObject) {
        setObjectName(QStringLiteral("Vorn stream"));
        // The QThread object itself belongs to the thread that made it; queued calls run on the
        // new thread only through an object that lives there.
        context->moveToThread(this);
    }
    QObject* context;

protected:
    void run() override {
        exec();
        delete context; // with its readers, on the thread they lived on
        context = nullptr;
    }
};

// What the main thread and the network thread share. Queued tasks and posted reports hold a shared
// pointer to it, while the reader and decoder callbacks capture a plain this: the source keeps its
// own reference until the network thread has ended, and the readers go with that thread's context.
struct StreamSource::Session : std::enable_shared_from_this<StreamSource::Session> {
    Session(QUrl url, std::shared_ptr<StreamRing> ring) : url(std::move(url)), ring(std::move(ring)) {}

    const QUrl url;
    const std::shared_ptr<StreamRing> ring;
    // Set once by stop() and never cleared, so a stopped session cannot be started again.
    std::atomic<bool> stopped{false};
    StreamThread thread;

    // Main thread only.
    std::function<void(const QString&)> onError;
    std::function<void(const QString&)> onTitle;
    std::function<void(AudioFormat)> onFormat;

    // Network thread only.
    StreamReader* reader = nullptr;
    StreamReader* playlistReader = nullptr;
    QByteArray playlistBody;
    // Empty when the server mixes no metadata into the audio; received then passes the bytes on
    // unchanged.
    std::optional<MetadataSplitter> splitter;
    std::unique_ptr<StreamDecoder> decoder;

    // Tasks run in the order they were queued, so the teardown from stop() comes after a connect
    // queued before it.
    template <typename F> void onNetworkThread(F&& task) {
        QMetaObject::invokeMethod(thread.context, std::forward<F>(task), Qt::QueuedConnection);
    }

    // Any thread. The check on the main thread keeps a text that was on its way
    // when the deck stopped the source from reaching the deck.
    void fail(const QString& text) {
        if (stopped.load()) return;
        MainThread::post([self = shared_from_this(), text] {
            if (!self->stopped.load() && self->onError) self->onError(text);
        });
    }
    void title(const QString& text) {
        if (stopped.load()) return;
        MainThread::post([self = shared_from_this(), text] {
            if (!self->stopped.load() && self->onTitle) self->onTitle(text);
        });
    }
    void formatKnown(AudioFormat format) {
        if (stopped.load()) return;
        MainThread::post([self = shared_from_this(), format] {
            if (!self->stopped.load() && self->onFormat) self->onFormat(format);
        });
    }

    void connectTo(const QUrl& to);
    bool responded(const StreamReader::Response& response);
    void received(const char* data, qint64 size);
    void completed(const std::optional<QString>& error);
    void fetchPlaylist();
    void resolve(const std::optional<QString>& error);
    void teardown();
};

// Runs on the network thread, either straight from connect or from resolve with the address of a
// play list. The reader calls back on this same thread, so the fields it touches need no lock.
void StreamSource::Session::connectTo(const QUrl& to) {
    if (stopped.load()) return;
    reader = new StreamReader(thread.context);
    // Asks the server to mix titles into the audio; its answer gives the spacing in icy-metaint.
    reader->setHeaders({{"Icy-MetaData", "1"}, {"User-Agent", "Vorn Playout"}});
    StreamReader::Limits limits;
    limits.idleTimeout = streamIdleTimeout;
    reader->setLimits(limits);
    reader->onResponse = [this](const StreamReader::Response& response) { return responded(response); };
    reader->onData = [this](const char* data, qint64 size) { received(data, size); };
    reader->onComplete = [this](const std::optional<QString>& error) { completed(error); };
    reader->budget = [this]() -> qint64 {
        // There is no decoder until the response is accepted. From then on its free room sets the
        // pace, and a room of 0 pauses reading.
        return decoder ? decoder->room() : std::numeric_limits<qint64>::max();
    };
    reader->start(to);
}

// Returning false cancels the reader without a call to onComplete, so a refusal has to report its
// text here. The splitter and decoder are made before the first body byte arrives, because
// received drops data while there is no decoder.
bool StreamSource::Session::responded(const StreamReader::Response& response) {
    if (stopped.load()) return false;
    const Verdict verdict = judge(response.status, response.mimeType(), response.header("icy-metaint"), url);
    if (verdict.failure) {
        fail(*verdict.failure);
        return false;
    }
    if (verdict.metaInterval > 0) splitter.emplace(verdict.metaInterval);
    StreamDecoder::Callbacks callbacks;
    callbacks.fail = [this](const QString& text) { fail(text); };
    callbacks.formatKnown = [this](AudioFormat format) { formatKnown(format); };
    decoder = std::make_unique<StreamDecoder>(verdict.container, ring, std::move(callbacks));
    return true;
}

void StreamSource::Session::received(const char* data, qint64 size) {
    if (stopped.load() || !decoder) return;
    if (!splitter) {
        decoder->push(data, size);
        return;
    }
    // Both callbacks run before feed returns, in stream order, so the slices may point into the
    // reader's data.
    splitter->feed(
        data, size, [this](const char* audio, qint64 n) { decoder->push(audio, n); },
        [this](const QByteArray& block) {
            if (std::optional<QString> text = streamTitle(block)) title(*text);
        });
}

void StreamSource::Session::completed(const std::optional<QString>& error) {
    // The reader is still inside its own callback here, so it may only be deleted once control is
    // back in the event loop.
    reader->deleteLater();
    reader = nullptr;
    if (decoder) decoder->endOfStream(); // what arrived is still played
    if (stopped.load()) return;
    // An end without an error is reported through onError too, with a text of its own.
    fail(error ? *error : L("De stream is gestopt"));
}

// Collects the play list in memory and hands over to resolve, either when the request ends or when
// the size limit is reached.
void StreamSource::Session::fetchPlaylist() {
    if (stopped.load()) return;
    playlistReader = new StreamReader(thread.context);
    playlistReader->setHeaders({{"User-Agent", "Vorn Playout"}});
    StreamReader::Limits limits;
    limits.idleTimeout = playlistIdleTimeout;
    playlistReader->setLimits(limits);
    // The status is not looked at: an error page without an address ends as "no address".
    playlistReader->onResponse = [](const StreamReader::Response&) { return true; };
    playlistReader->onData = [this](const char* data, qint64 size) {
        // Takes no more than what still fits: with 262000 bytes held, at most 144 are added to
        // reach 262144.
        playlistBody.append(data, qMin(size, playlistBodyBytes - playlistBody.size()));
        if (playlistBody.size() >= playlistBodyBytes) {
            // Long enough for any play list; the rest (an audio stream named .pls) is not read.
            playlistReader->cancel();
            // The cancelled reader does not call onComplete, so resolve runs once. An address
            // within the bytes already collected is still used.
            resolve(std::nullopt);
        }
    };
    playlistReader->onComplete = [this](const std::optional<QString>& error) { resolve(error); };
    playlistReader->start(url);
}

// The body is searched even after an error, so a list that arrived in part can still give an
// address; the error text is used only when none is found. Runs inside a reader callback, hence
// deleteLater.
void StreamSource::Session::resolve(const std::optional<QString>& error) {
    if (playlistReader) playlistReader->deleteLater();
    playlistReader = nullptr;
    if (stopped.load()) return;
    const std::optional<QUrl> address = playlistAddress(playlistBody);
    playlistBody.clear();
    if (address) connectTo(*address); // an address found in a list is not resolved again
    else fail(error ? *error : L("Geen stream-adres gevonden in de playlist"));
}

// Runs on the network thread as its last task. The readers are cancelled first so that no more
// data is pushed into a decoder that is being closed.
void StreamSource::Session::teardown() {
    if (reader) reader->cancel();
    if (playlistReader) playlistReader->cancel();
    if (decoder) decoder->close();
    decoder.reset(); // joins the decoder thread, which the close has woken
}

// The session is built from the members, since the parameters have been moved from; this relies on
// address and output being declared before session. The thread then idles until work is queued.
StreamSource::StreamSource(QUrl url, std::shared_ptr<StreamRing> ring)
    : address(std::move(url)), output(std::move(ring)), session(std::make_shared<Session>(address, output)) {
    session->thread.start();
}

// The wait is needed even when stop() was called earlier, because stop() only queues the teardown.
// The session holds the thread object, which must not be destroyed while it runs.
StreamSource::~StreamSource() {
    stop();
    session->thread.wait();
}

void StreamSource::connect(const QUrl& to) {
    if (session->stopped.load()) return;
    // Copied before the task is queued, so callbacks have to be set before this call; a later
    // change to the source's own members does not reach the session.
    session->onError = onError;
    session->onTitle = onTitle;
    session->onFormat = onFormat;
    session->onNetworkThread([s = session, to] { s->connectTo(to); });
}

void StreamSource::resolvePlaylist() {
    if (session->stopped.load()) return;
    session->onError = onError;
    session->onTitle = onTitle;
    session->onFormat = onFormat;
    session->onNetworkThread([s = session] { s->fetchPlaylist(); });
}

void StreamSource::stop() {
    // Only the first call gets past this, so the teardown is queued once although the destructor
    // calls stop() again.
    if (session->stopped.exchange(true)) return;
    // Behind any callback in progress on the network thread; then that thread ends.
    session->onNetworkThread([s = session] {
        s->teardown();
        s->thread.quit();
    });
}

bool StreamSource::isStopped() const { return session->stopped.load(); }

// An .m3u8 address does not match here; judge refuses it.
bool StreamSource::isPlaylistAddress(const QUrl& url) {
    const QString extension = pathExtension(url);
    return extension == QLatin1String("pls") || extension == QLatin1String("m3u");
}

QString StreamSource::displayAddress(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo).toDisplayString();
}

std::optional<QUrl> StreamSource::playlistAddress(const QByteArray& body) {
    const QString text = decodeText(body);
    qsizetype start = 0;
    // Runs one step past the last character, so a last line without a line break is handled too.
    // CR LF gives an empty line in between, which is skipped.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i])) continue;
        QString line = text.mid(start, i - start).trimmed();
        start = i + 1;
        if (line.isEmpty()) continue;
        // Cuts at the first equals sign and only for File entries, so "File1=" is removed while an
        // equals sign inside an address stays.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && line.toLower().startsWith(QLatin1String("file")))
            line = line.mid(equals + 1).trimmed();
        if (!line.toLower().startsWith(QLatin1String("http"))) continue;
        // Strict mode makes a malformed address invalid instead of repairing it, and the search
        // goes on with the next line.
        const QUrl url(line, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !url.host().isEmpty())
            return url;
    }
    return std::nullopt;
}

std::optional<QString> StreamSource::streamTitle(const QByteArray& block) {
    const QString text = decodeText(block);
    static const QString opening = QStringLiteral("StreamTitle='");
    const qsizetype begin = text.indexOf(opening);
    if (begin < 0) return std::nullopt;
    const qsizetype from = begin + opening.size();
    // The end is a quote followed by a semicolon, so quotes inside a title survive:
    // StreamTitle='Rock 'n' Roll'; gives Rock 'n' Roll.
    const qsizetype end = text.indexOf(QLatin1String("';"), from);
    if (end < 0) return std::nullopt;
    QString title = text.mid(from, end - from).trimmed();
    if (title.isEmpty()) return std::nullopt;
    return title;
}

StreamSource::Verdict StreamSource::judge(int status, const QString& mimeType, const QByteArray& icyMetaint,
                                          const QUrl& sourceUrl) {
    Verdict verdict;
    if (status < 200 || status > 299) {
        verdict.failure = L("Stream gaf HTTP %1").arg(status);
        return verdict;
    }
    // A missing, malformed, zero or negative value leaves the interval at 0, and the whole body
    // then counts as audio.
    if (const std::optional<int> interval = signedDecimal(icyMetaint); interval && *interval > 0)
        verdict.metaInterval = *interval;
    // The extension catches a server that sends such a list under a general type.
    if (mimeType.contains(QLatin1String("mpegurl")) || pathExtension(sourceUrl) == QLatin1String("m3u8")) {
        verdict.failure =
            L("HLS-streams (.m3u8) worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.");
        return verdict;
    }
    // Matching a part of the type also accepts variants such as audio/aacp.
    if (mimeType.contains(QLatin1String("aac")) || mimeType.contains(QLatin1String("mp4"))) {
        verdict.container = Container::aac;
    } else if (mimeType.contains(QLatin1String("ogg"))) {
        verdict.failure =
            L("Ogg-streams worden niet ondersteund. Gebruik het MP3- of AAC-adres van de stream.");
    }
    // Other types, and a missing one, keep the default container, mp3.
    return verdict;
}

// The interval must be above 0, which responded checks; with 0 no byte would ever be passed on as
// audio.
StreamSource::MetadataSplitter::MetadataSplitter(int interval)
    : metaInterval(interval), bytesUntilMeta(interval) {}

// Goes round three states: audio, length byte, metadata block. With interval 4, four bytes go to
// audio, a length byte of 1 announces 16 bytes of metadata, and the next four bytes are audio
// again. The slices may be cut anywhere, since the counters carry the position into the next call.
void StreamSource::MetadataSplitter::feed(const char* data, qint64 size,
                                          const std::function<void(const char*, qint64)>& audio,
                                          const std::function<void(const QByteArray&)>& metadata) {
    qint64 i = 0;
    while (i < size) {
        if (metaLength < 0 && bytesUntilMeta > 0) {
            const qint64 n = std::min<qint64>(size - i, bytesUntilMeta);
            audio(data + i, n);
            bytesUntilMeta -= int(n);
            i += n;
        } else if (metaLength < 0) {
            // The length byte: at most 255 × 16 = 4080 bytes follow, so a block is
            // bounded by the format itself.
            metaLength = int(uchar(data[i])) * 16;
            metaBuffer.clear();
            ++i;
            // A length byte of 0 means that no block follows: back to audio without a metadata
            // call.
            if (metaLength == 0) {
                metaLength = -1;
                bytesUntilMeta = metaInterval;
            }
        } else {
            const qint64 n = std::min<qint64>(size - i, metaLength - metaBuffer.size());
            metaBuffer.append(data + i, n);
            i += n;
            if (metaBuffer.size() == metaLength) {
                // The block is copied and the state set back to audio before the callback runs, so
                // the callback finds the splitter ready for the next byte.
                const QByteArray block = metaBuffer;
                metaLength = -1;
                bytesUntilMeta = metaInterval;
                metadata(block);
            }
        }
    }
}

} // namespace vorn
