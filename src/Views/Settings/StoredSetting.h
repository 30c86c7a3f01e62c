#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace vorn {

// One key of the user settings as a settings page declares it: its kind and the page's
// default. Reading goes through the typed settings, so a stored value of another kind, a
// NaN or an unparsable text reads as the default. Nothing is written unless the user
// changes a bound control, so an untouched page leaves the settings file as it found it.
// Main thread.
class StoredSetting {
public:
    enum class Kind { flag, integer, number, text };

    static StoredSetting flag(const QString& key, bool fallback) { return {key, Kind::flag, fallback}; }
    static StoredSetting integer(const QString& key, qint64 fallback) { return {key, Kind::integer, fallback}; }
    static StoredSetting number(const QString& key, double fallback) { return {key, Kind::number, fallback}; }
    static StoredSetting text(const QString& key, const QString& fallback) { return {key, Kind::text, fallback}; }

    const QString& key() const { return name; }
    Kind kind() const { return type; }
    QVariant value() const; // the stored value when it has the kind, else the default
    void set(const QVariant& value) const;

    // Runs `shown` with the value now and after every write or removal of the key, whoever
    // made it, for as long as `context` lives.
    void follow(QObject* context, std::function<void(const QVariant&)> shown) const;

    // A control that shows the setting and follows it; a change by the user that gives
    // another value than the one in force is written, then `changed` runs with it.
    using Changed = std::function<void(const QVariant&)>;
    void bind(QCheckBox* box, Changed changed = {}) const;
    // The picker's items carry the values as their data; a value that none carries leaves
    // the picker without a selection.
    void bind(QComboBox* picker, Changed changed = {}) const;
    // The position is the value times `scale`, held to the control's range for display.
    void bind(QAbstractSlider* slider, double scale = 1, Changed changed = {}) const;
    void bind(QSpinBox* stepper, Changed changed = {}) const;
    // Each edit by the user is written as typed; the text shown follows the setting
    // without moving the caret of an edit that comes back.
    void bind(QLineEdit* field, Changed changed = {}) const;

private:
    StoredSetting(QString key, Kind kind, QVariant fallback)
        : name(std::move(key)), type(kind), fallback(std::move(fallback)) {}
    QVariant normalised(const QVariant& value) const;
    bool same(const QVariant& a, const QVariant& b) const;
    void userChange(const QVariant& value, const Changed& changed) const;

    QString name;
    Kind type;
    QVariant fallback;
};

} // namespace vorn
