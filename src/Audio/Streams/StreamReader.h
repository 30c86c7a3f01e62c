#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QIODevice;
class QTcpSocket;
class QTimer;

namespace vorn {

// One HTTP or HTTPS GET for the stream source: our own small client, because radio
// servers answer in ways a general HTTP stack refuses ("ICY 200 OK" status lines,
// bodies that never end) and because every size the peer controls must be bounded.
// Lives on the thread that creates it and calls back on that thread. Redirects are
// followed up to a limit; TLS certificates are verified; credentials in the address
// go only to its own host.
class StreamReader : public QObject {
    Q_OBJECT
public:
    struct Header {
        QByteArray name; // lower-cased
        QByteArray value;
    };
    struct Response {
        int status = 0;
        QList<Header> headers;
        QUrl url; // the address that answered, after redirects
        QByteArray header(const QByteArray& lowerCaseName) const;
        QString mimeType() const; // lower-cased, without parameters; empty when absent
    };
    struct Limits {
        int headerBytes = 16 * 1024; // status line and all header lines together
        int headerLines = 100;
        int redirects = 5;
        double idleTimeout = 15; // seconds without a byte while we want one
        double totalTimeout = 86400; // seconds the whole request may last
    };

    explicit StreamReader(QObject* parent = nullptr);
    ~StreamReader() override;

    // Answers whether the body is wanted; false cancels silently.
    std::function<bool(const Response&)> onResponse;
    std::function<void(const char* data, qint64 size)> onData;
    // The end: none when the body ended as the server meant it to (it closed the
    // connection, or the announced length or last chunk arrived), else why not.
    // Not called after cancel() or a refused response.
    std::function<void(std::optional<QString> error)> onComplete;
    // How many more body bytes the receiver takes now; 0 pauses reading (the idle
    // time-out does not run then). Unset: no limit.
    std::function<qint64()> budget;

    void setLimits(Limits limits) { limits_ = limits; }
    void setHeaders(QList<Header> extra) { extraHeaders = std::move(extra); }
    void start(const QUrl& url);
    void cancel();
    bool isRunning() const { return phase != Phase::idle && phase != Phase::done; }

    // The request as it goes on the wire; public so its form can be checked.
    static QByteArray request(const QUrl& url, const QList<Header>& extra, bool withCredentials);
    // Parses a status line and header lines (without the blank line); none when malformed.
    static std::optional<Response> parseHead(const QByteArray& head);
    // The size in a chunk size line (hex digits, then any ";extension"); none when malformed.
    static std::optional<qint64> parseChunkSize(const QByteArray& line);

    // Where a chunked body is: a size line, the data of a chunk, the line end after it,
    // or the trailer lines after the last chunk.
    struct ChunkState {
        enum class Part { sizeLine, data, dataEnd, trailer };
        Part part = Part::sizeLine;
        qint64 left = 0; // data bytes of the chunk still to come
    };
    enum class ChunkStep {
        more,      // one line or one slice of data was taken: step again
        stop,      // the receiver wants no more, or nothing could be read
        wait,      // the next line has not arrived completely
        done,      // the last chunk and its trailer have arrived
        malformed, // a line that is not what the coding allows there, or too long
    };
    // One step of chunked transfer coding on what `in` holds now: at most `allowance`
    // data bytes, which go to `deliver` (false from it stops).
    static ChunkStep readChunk(QIODevice& in, ChunkState& state, qint64 allowance,
                               const std::function<bool(const char* data, qint64 size)>& deliver);

private:
    enum class Phase { idle, head, body, done };
    enum class Framing { untilClose, length, chunked };

    void open(const QUrl& url);
    void closeSocket();
    void pump();
    bool readHead();
    void readBody();
    bool deliver(const char* data, qint64 size);
    bool readChunks();
    void socketError();
    void peerClosed();
    void timedOut();
    void restartIdleTimer();
    void finish(std::optional<QString> error);
    qint64 allowance() const;

    Limits limits_;
    QList<Header> extraHeaders;
    QUrl original;
    QUrl current;
    int redirectCount = 0;
    QTcpSocket* socket = nullptr;
    QTimer* idle = nullptr;
    QTimer* lifetime = nullptr;
    QTimer* resume = nullptr;
    Phase phase = Phase::idle;
    Framing framing = Framing::untilClose;
    QByteArray headBuffer;
    qint64 bodyLeft = 0;   // Framing::length
    ChunkState chunks;     // Framing::chunked
    bool closedByPeer = false;
};

} // namespace vorn
