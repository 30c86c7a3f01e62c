#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace vorn {

// How the scheduling files write a moment: seconds since 2001-01-01 00:00:00 UTC,
// the fraction kept.
namespace StoredDate {
double seconds(const QDateTime& moment);
QDateTime moment(double seconds);
} // namespace StoredDate

// The list form of the files: one object per record, written by `toJson()` and read by
// `fromJson()`; one record that does not read makes the whole list unreadable.
namespace StoredList {
template <typename Record> QJsonArray array(const QList<Record>& records) {
    QJsonArray array;
    for (const Record& record : records) array.append(record.toJson());
    return array;
}
template <typename Record> std::optional<QList<Record>> fromArray(const QJsonArray& array) {
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) return std::nullopt;
        auto record = Record::fromJson(element.toObject());
        if (!record) return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}
template <typename Record> QJsonDocument document(const QList<Record>& records) {
    return QJsonDocument(array(records));
}
template <typename Record> std::optional<QList<Record>> fromDocument(const QJsonDocument& document) {
    if (!document.isArray()) return std::nullopt;
    return fromArray<Record>(document.array());
}
} // namespace StoredList

// The file side of a scheduling store: where the file lies (beside the track database),
// reading it whole, keeping an unreadable one aside and writing it atomically.
class StoreFileAccess {
public:
    const QString& path() const { return filePath; }
    // Whether the file was there at the read but gave nothing (and was kept aside).
    bool foundUnreadable() const { return unreadable; }

protected:
    explicit StoreFileAccess(const QString& name);
    // The bytes of the file; nothing when it is missing or cannot be read (a file that is
    // there but unreadable, or no regular file, is then moved aside).
    std::optional<QByteArray> readBytes();
    // Copies undecodable bytes aside.
    void keepAside(const QByteArray& bytes);
    // Indented, through a temporary file that replaces the old one. Nothing is written
    // while an unreadable file could not yet be kept aside: each write tries again first.
    bool writeDocument(const QJsonDocument& document);

private:
    bool putAside();
    QString filePath;
    bool unreadable = false;
    enum class Aside { nothing, copy, move } aside = Aside::nothing;
    QByteArray asideBytes;
};

// One scheduling file and the value it holds ("events.json", "clocks.json", …): the
// whole file is decoded strictly once at start; a new value is written, synchronously on
// the calling (main) thread, only when it differs from the one held.
template <typename Value> class StoreFile : public StoreFileAccess {
public:
    using Encode = QJsonDocument (*)(const Value&);
    using Decode = std::optional<Value> (*)(const QJsonDocument&);

    StoreFile(const QString& name, Value start, Encode encode, Decode decode)
        : StoreFileAccess(name), current(std::move(start)), encode(encode), decode(decode) {}

    // What the file holds; nothing when it is missing or does not decode. A file that is
    // there but gives nothing is kept aside before any write can replace it.
    std::optional<Value> read() {
        const auto bytes = readBytes();
        if (!bytes) return std::nullopt;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        std::optional<Value> value;
        if (error.error == QJsonParseError::NoError) value = decode(document);
        if (!value) keepAside(*bytes);
        return value;
    }

    const Value& value() const { return current; }
    // True when the value changed (and the file was written, or tried).
    bool set(Value value) {
        if (value == current) return false;
        current = std::move(value);
        write();
        return true;
    }
    // Holds the value without writing it.
    void hold(Value value) { current = std::move(value); }
    // Failures are not reported: the value in memory stays, the next change writes again.
    void write() { writeDocument(encode(current)); }

private:
    Value current;
    Encode encode;
    Decode decode;
};

} // namespace vorn
