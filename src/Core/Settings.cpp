#include "Core/Settings.h"

#include "Core/AppLanguage.h"
#include "Core/MainThread.h"
#include "Core/Product.h"
#include "Core/SaveReport.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace vorn {

namespace {

// QSettings objects are cheap and reentrant; one per call keeps every thread
// on its own object while Qt shares the parsed file between them.
QSettings store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, Product::organisation, Product::name);
}

std::optional<QString> raw(const QString& key) {
    const QVariant value = store().value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    // The INI reader splits an unquoted text with commas into a list; it was one text.
    if (value.userType() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

std::atomic<uint64_t> writes{0};

void announce(const QString& key) {
    writes.fetch_add(1);
    MainThread::post([key] { emit Settings::changes().changed(key); });
}

bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// QSettings tells only that it could not write its file; the file and its folder say why.
QString whyNotWritten(const QString& path) {
    const QFileInfo file(path);
    if (file.isDir()) return L("een map");
    if (file.exists() && !file.isFile()) return L("geen gewoon bestand");
    if (file.exists() && !writable(path)) return qt_error_string(errno);
    // The file is replaced by a new one written beside it.
    if (!writable(file.absolutePath())) return qt_error_string(errno);
    return L("schrijven mislukt");
}

// Writes what was changed in `settings` to the file, and tells the log when it could not.
void save(QSettings& settings) {
    settings.sync();
    const QString path = settings.fileName();
    if (settings.status() == QSettings::AccessError) SaveReport::failed(path, whyNotWritten(path));
    else SaveReport::succeeded(path);
}

void write(const QString& key, const QString& value) {
    QSettings settings = store();
    settings.setValue(key, value);
    save(settings);
    announce(key);
}

} // namespace

SettingsChanges& Settings::changes() {
    static SettingsChanges* const notifier = new SettingsChanges; // lives for the whole run
    return *notifier;
}

uint64_t Settings::writeCount() { return writes.load(); }

std::optional<bool> Settings::parseFlag(const QString& raw) {
    if (raw == QLatin1String("true")) return true;
    if (raw == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<qint64> Settings::parseInteger(const QString& raw) {
    bool ok = false;
    const qint64 value = QLocale::c().toLongLong(raw, &ok);
    if (!ok || raw.trimmed() != raw) return std::nullopt;
    return value;
}

std::optional<double> Settings::parseNumber(const QString& raw) {
    bool ok = false;
    const double value = QLocale::c().toDouble(raw, &ok);
    if (!ok || !std::isfinite(value) || raw.trimmed() != raw) return std::nullopt;
    return value;
}

std::optional<bool> Settings::flag(const QString& key) {
    const auto value = raw(key);
    return value ? parseFlag(*value) : std::nullopt;
}

std::optional<qint64> Settings::integer(const QString& key) {
    const auto value = raw(key);
    return value ? parseInteger(*value) : std::nullopt;
}

std::optional<double> Settings::number(const QString& key) {
    const auto value = raw(key);
    return value ? parseNumber(*value) : std::nullopt;
}

std::optional<QString> Settings::text(const QString& key) { return raw(key); }

std::optional<QJsonDocument> Settings::json(const QString& key) {
    const auto value = raw(key);
    if (!value || value->size() > maximumJsonLength) return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(value->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

void Settings::setFlag(const QString& key, bool value) {
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void Settings::setInteger(const QString& key, qint64 value) { write(key, QString::number(value)); }

void Settings::setNumber(const QString& key, double value) {
    write(key, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

void Settings::setText(const QString& key, const QString& value) { write(key, value); }

void Settings::setJson(const QString& key, const QJsonDocument& value) {
    write(key, QString::fromUtf8(value.toJson(QJsonDocument::Compact)));
}

bool Settings::contains(const QString& key) { return store().contains(key); }

void Settings::remove(const QString& key) {
    QSettings settings = store();
    // Removing what is not there writes nothing, so it says nothing about the file.
    if (settings.contains(key)) {
        settings.remove(key);
        save(settings);
    }
    announce(key);
}

void Settings::sync() { store().sync(); }

bool Settings::keepPrivate() {
    QSettings settings = store();
    settings.sync();
    return settings.status() == QSettings::NoError &&
           QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace vorn
