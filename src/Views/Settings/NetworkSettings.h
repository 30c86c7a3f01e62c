#pragma once

#include "Broadcast/StreamEncoder.h"

#include <QColor>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vorn {

class RemoteControl;
class StreamStore;
struct SavedStream;

// The settings page "Netwerk": the remote control's web page (port, PIN in the keyring,
// whether it may press, its state and addresses), the streaming encoder (server, password
// in the keyring, bit rate, its state and a reconnect), and the favourite streams.
class NetworkSettings : public QWidget {
    Q_OBJECT
public:
    NetworkSettings(RemoteControl& remote, StreamEncoder& encoder, StreamStore& streams, QWidget* parent = nullptr);

    static QString title(); // "Netwerk"
    static QString symbol() { return QStringLiteral("network"); }

    struct Status {
        QString text;
        QColor colour;
    };
    static Status remoteStatus(bool running, int clients, const std::optional<QString>& lastError);
    static Status encoderStatus(const StreamEncoder::Phase& phase, qint64 sentBytes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRemoteStatus();
    void showAddresses();
    void showEncoderStatus();
    void showStreams();
    QWidget* streamRow(const SavedStream& stream);
    void editStream(const QUuid& id, const std::function<void(SavedStream&)>& edit);

    RemoteControl& remote;
    StreamEncoder& encoder;
    StreamStore& streams;
    QWidget* remoteState = nullptr;
    QLabel* remoteText = nullptr;
    QVBoxLayout* addressRows = nullptr;
    QLabel* encoderText = nullptr;
    QLabel* noStreams = nullptr;
    QVBoxLayout* streamRows = nullptr;
    QList<QUuid> shownStreams;
};

} // namespace vorn
