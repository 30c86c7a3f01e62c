#pragma once

#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace vorn {

// Tells the main thread which key was written or removed, whoever wrote it.
class SettingsChanges : public QObject {
    Q_OBJECT
signals:
    void changed(const QString& key);
};

// Typed access to the user settings. The INI file keeps no types, so a value
// counts as a type only when its whole text parses as one: a flag is exactly
// "true" or "false", an integer a whole-string integer, a number a finite
// number. Anything else reads as "not that type" (no value). Structured
// values are JSON text. Safe to use from any thread.
class Settings {
public:
    static std::optional<bool> flag(const QString& key);
    static std::optional<qint64> integer(const QString& key);
    static std::optional<double> number(const QString& key);
    static std::optional<QString> text(const QString& key);
    // Nothing as well for a value that is no JSON, or longer than maximumJsonLength.
    static std::optional<QJsonDocument> json(const QString& key);
    // No list or table the program stores comes near this many characters; a value that
    // does is not parsed (a JSON document takes several times its text in memory).
    static constexpr qsizetype maximumJsonLength = 4 * 1024 * 1024;

    static bool flag(const QString& key, bool fallback) { return flag(key).value_or(fallback); }
    static qint64 integer(const QString& key, qint64 fallback) { return integer(key).value_or(fallback); }
    static double number(const QString& key, double fallback) { return number(key).value_or(fallback); }
    static QString text(const QString& key, const QString& fallback) { return text(key).value_or(fallback); }

    // Each set… and remove writes the file; one that the file cannot take is told in the
    // log (SaveReport), once per reason.
    static void setFlag(const QString& key, bool value);
    static void setInteger(const QString& key, qint64 value);
    static void setNumber(const QString& key, double value);
    static void setText(const QString& key, const QString& value);
    static void setJson(const QString& key, const QJsonDocument& value);

    // One changed(key) on the main thread for every set… and remove, from any thread.
    static SettingsChanges& changes();
    // Rises with every set… and remove of this process, once the file has it.
    static uint64_t writeCount();

    static bool contains(const QString& key);
    static void remove(const QString& key);
    static void sync();
    // Writes the file and makes it readable and writable by its owner alone (mode 0600,
    // kept when the file is written again); false when that could not be done.
    static bool keepPrivate();

    // Parsing rules, shared with anything else that reads untyped settings text.
    static std::optional<bool> parseFlag(const QString& raw);
    static std::optional<qint64> parseInteger(const QString& raw);
    static std::optional<double> parseNumber(const QString& raw);
};

} // namespace vorn
