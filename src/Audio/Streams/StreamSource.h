#pragma once

#include "Audio/Engine/AudioTypes.h"
#include "Audio/Streams/StreamDecoder.h"
#include "Audio/Streams/StreamRing.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

// One internet radio connection for a deck: fetches the stream over HTTP or HTTPS,
// resolves .pls and .m3u play lists, takes the ICY metadata out of the audio and
// reports the stream title, and decodes MP3 or AAC (ADTS) into the ring the deck
// renders from, at the stream's own rate and channel count. Failures arrive as one
// text each; it never reconnects by itself. Made, configured and stopped on the main
// thread; callbacks arrive on the main thread and never after stop(). Every start of
// a stream item makes a new source with a new ring: a ring keeps the first format
// it is given.
class StreamSource {
public:
    StreamSource(QUrl url, std::shared_ptr<StreamRing> ring);
    ~StreamSource(); // stops; returns once its threads have ended
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;

    const QUrl& url() const { return address; }
    const std::shared_ptr<StreamRing>& ring() const { return output; }

    std::function<void(const QString&)> onError;
    std::function<void(const QString&)> onTitle;
    std::function<void(AudioFormat)> onFormat; // once, when the first audio is decoded

    void connect(const QUrl& to);
    void resolvePlaylist();
    void stop();
    bool isStopped() const;

    // "pls" or "m3u" as the address's path extension: resolve it first.
    static bool isPlaylistAddress(const QUrl& url);
    // The address as it may be logged or shown: without user name and password.
    static QString displayAddress(const QUrl& url);

    // The first stream address in a play-list body (a .pls FileN= entry or an .m3u line).
    static std::optional<QUrl> playlistAddress(const QByteArray& body);
    // The title of one ICY metadata block; none when it has no (or an empty) title.
    static std::optional<QString> streamTitle(const QByteArray& block);

    // What a stream response means for playing it.
    using Container = StreamDecoder::Container;
    struct Verdict {
        std::optional<QString> failure; // refused: this text, and the response is cancelled
        Container container = Container::mp3;
        int metaInterval = 0;
    };
    static Verdict judge(int status, const QString& mimeType, const QByteArray& icyMetaint,
                         const QUrl& sourceUrl);

    // The ICY layout after the header: metaInterval audio bytes, a length byte L,
    // L × 16 bytes of metadata, and again. Carries its state across calls.
    class MetadataSplitter {
    public:
        explicit MetadataSplitter(int metaInterval);
        void feed(const char* data, qint64 size, const std::function<void(const char*, qint64)>& audio,
                  const std::function<void(const QByteArray&)>& metadata);

    private:
        int metaInterval;
        int bytesUntilMeta;
        int metaLength = -1; // -1 = in audio
        QByteArray metaBuffer;
    };

private:
    struct Session; // the state its threads share
    QUrl address;
    std::shared_ptr<StreamRing> output;
    std::shared_ptr<Session> session;
};

} // namespace vorn
