#pragma once

#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace vorn {

// The console tool's extended export: the console's logics with their names and types
// and, per mixer, its channels with the logics of their fader start and PFL key. Read
// once at the import; the program keeps the content.
struct DHDExport {
    struct Logic {
        uint32_t id = 0;
        QString name;
        QString type; // "LF", "Key", "GPI", "… (Ch)", "… (Fader)" or anything else
        bool isGlobal = false;
        friend bool operator==(const Logic&, const Logic&) = default;
    };
    struct Channel {
        uint32_t number = 0;
        QString name;
        std::optional<uint32_t> faderStart;
        std::optional<uint32_t> pfl;
        friend bool operator==(const Channel&, const Channel&) = default;
    };
    struct Mixer {
        QString name;
        QList<Channel> channels; // by number; equal numbers in file order
        friend bool operator==(const Mixer&, const Mixer&) = default;
    };
    enum class ImportError { unreadable, empty };
    // Larger files are no export and are never read whole.
    static constexpr qint64 maxFileBytes = 32LL * 1024 * 1024;

    QString fileName;
    QList<Logic> logics;
    QList<Mixer> mixers; // only those with channels

    static QString description(ImportError error); // looked up in the interface language
    static std::variant<DHDExport, ImportError> load(const QString& path);
    // Never fails; the result may be empty.
    static DHDExport parse(QStringView text, const QString& fileName);
    // Strict UTF-8, else Windows-1252, else UTF-8 with U+FFFD for what does not decode.
    static QString decodeText(const QByteArray& bytes);
    // "1a2B", "0x1A2B", "0X1a2b", "+1A2B": an unsigned 32-bit identifier.
    static std::optional<uint32_t> hex(QStringView text);

    // The logic menus' groups, each with its title; empty groups are left out.
    QList<std::pair<QString, QList<Logic>>> groups() const;
    // Non-global names first, then global ones; the first name of an identifier wins.
    QMap<qint64, QString> namesByAddress() const;

    QJsonDocument toJson() const;
    static std::optional<DHDExport> fromJson(const QJsonDocument& document);

    friend bool operator==(const DHDExport&, const DHDExport&) = default;
};

} // namespace vorn
