/*
 * Connects one typed settings key to a control in both directions. The store reaches the control
 * through follow, and the user reaches the store through userChange, which drops a value equal to
 * the one in force and otherwise writes it and runs the page's callback. Where a control's signal
 * also fires when code sets it, a shared flag keeps the first path from starting the second. The
 * connections hold copies of the setting, so they do not depend on the object that was bound.
 */
#include "Views/Settings/StoredSetting.h"

#include "Core/Settings.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <memory>

namespace vorn {

// An empty result from the typed read leaves the switch and falls through to the default.
QVariant StoredSetting::value() const {
    switch (type) {
    case Kind::flag:
        if (const auto v = Settings::flag(name)) return *v;
        break;
    case Kind::integer:
        if (const auto v = Settings::integer(name)) return *v;
        break;
    case Kind::number:
        if (const auto v = Settings::number(name)) return *v;
        break;
    case Kind::text:
        if (const auto v = Settings::text(name)) return *v;
        break;
    }
    return fallback;
}

QVariant StoredSetting::normalised(const QVariant& value) const {
    switch (type) {
    case Kind::flag: return value.toBool();
    case Kind::integer: return value.toLongLong();
    case Kind::number: return value.toDouble();
    case Kind::text: return value.toString();
    }
    return value;
}

// Compares after conversion, so an int 3 from a picker equals a stored 64-bit 3. Numbers get a
// tolerance, so 0.1 + 0.2 counts as 0.3 and rounding is not taken for a change.
bool StoredSetting::same(const QVariant& a, const QVariant& b) const {
    if (type == Kind::number) return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
    return normalised(a) == normalised(b);
}

void StoredSetting::set(const QVariant& value) const {
    switch (type) {
    case Kind::flag: Settings::setFlag(name, value.toBool()); break;
    case Kind::integer: Settings::setInteger(name, value.toLongLong()); break;
    case Kind::number: Settings::setNumber(name, value.toDouble()); break;
    case Kind::text: Settings::setText(name, value.toString()); break;
    }
}

void StoredSetting::follow(QObject* context, std::function<void(const QVariant&)> shown) const {
    shown(value());
    const StoredSetting self = *this;
    QObject::connect(&Settings::changes(), &SettingsChanges::changed, context,
                     [self, shown = std::move(shown)](const QString& key) {
                         if (key == self.name) shown(self.value());
                     });
}

void StoredSetting::userChange(const QVariant& value, const Changed& changed) const {
    // Measured against the value in force, default included: picking the default while nothing is
    // stored writes nothing.
    if (same(value, this->value())) return;
    set(value);
    // The callback receives the value in the type of the setting's kind, whatever the control
    // delivered.
    if (changed) changed(normalised(value));
}

// While a control is set from the store its own change signal is the store's, not the
// user's: the flag tells the two apart without silencing the control's other listeners.
namespace {
using Filling = std::shared_ptr<bool>;
}

void StoredSetting::bind(QCheckBox* box, Changed changed) const {
    const Filling filling = std::make_shared<bool>(false);
    follow(box, [box, filling](const QVariant& value) {
        *filling = true;
        box->setChecked(value.toBool());
        *filling = false;
    });
    const StoredSetting self = *this;
    QObject::connect(box, &QCheckBox::toggled, box, [self, filling, changed](bool on) {
        if (!*filling) self.userChange(on, changed);
    });
}

void StoredSetting::bind(QComboBox* picker, Changed changed) const {
    const StoredSetting self = *this;
    // The search runs now and then only when the key changes, so the items must be in the picker
    // before it is bound.
    follow(picker, [self, picker](const QVariant& value) {
        int found = -1;
        for (int i = 0; i < picker->count() && found < 0; ++i)
            if (self.same(picker->itemData(i), value)) found = i;
        picker->setCurrentIndex(found);
    });
    // `activated` comes from the user alone.
    QObject::connect(picker, &QComboBox::activated, picker, [self, picker, changed](int index) {
        self.userChange(picker->itemData(index), changed);
    });
}

void StoredSetting::bind(QAbstractSlider* slider, double scale, Changed changed) const {
    const Filling filling = std::make_shared<bool>(false);
    follow(slider, [slider, filling, scale](const QVariant& value) {
        *filling = true;
        // With scale 100 a value of 0.5 gives position 50, and the way back divides: 50 / 100 =
        // 0.5. The scale must not be 0.
        slider->setValue(int(std::lround(value.toDouble() * scale)));
        *filling = false;
    });
    const StoredSetting self = *this;
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [self, filling, scale, changed](int position) {
        if (*filling) return;
        // An integer setting is rounded: position 5 at scale 2 is 2.5 and is stored as 3.
        if (self.type == Kind::integer) self.userChange(qint64(std::lround(position / scale)), changed);
        else self.userChange(position / scale, changed);
    });
}

void StoredSetting::bind(QSpinBox* stepper, Changed changed) const {
    const Filling filling = std::make_shared<bool>(false);
    follow(stepper, [stepper, filling](const QVariant& value) {
        *filling = true;
        // Clamped before the cast, because converting a double outside the range of int is
        // undefined; 3e9 becomes 2e9. Fractions are cut, so 2.7 shows as 2, and the flag keeps the
        // shown figure from being stored.
        stepper->setValue(int(std::trunc(std::clamp(value.toDouble(), -2e9, 2e9))));
        *filling = false;
    });
    const StoredSetting self = *this;
    QObject::connect(stepper, &QSpinBox::valueChanged, stepper, [self, filling, changed](int value) {
        if (*filling) return;
        if (self.type == Kind::integer) self.userChange(qint64(value), changed);
        else self.userChange(double(value), changed);
    });
}

void StoredSetting::bind(QLineEdit* field, Changed changed) const {
    follow(field, [field](const QVariant& value) {
        // setText would move the caret to the end, so a text that is already there is left alone.
        // No flag is needed, as `textEdited` is not emitted by setText.
        if (field->text() != value.toString()) field->setText(value.toString());
    });
    const StoredSetting self = *this;
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [self, changed](const QString& text) { self.userChange(text, changed); });
}

} // namespace vorn
