/*
 * Reads the category names from the settings, with a built-in list as fallback, and adds a name by
 * writing the whole list back.
 */
#include "Library/CategoryList.h"

#include "Core/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vorn {

const QStringList& CategoryList::standard() {
    static const QStringList names{QStringLiteral("Jingle"), QStringLiteral("Station-ID"),
                                   QStringLiteral("Tune"), QStringLiteral("Promo"),
                                   QStringLiteral("Reclame")};
    return names;
}

QStringList CategoryList::current() {
    const auto stored = Settings::json(settingsKey);
    if (!stored || !stored->isArray()) return standard();
    QStringList names;
    for (const QJsonValue& value : stored->array()) {
        // A list with anything but texts in it is not a list of names at all.
        if (!value.isString()) return standard();
        names.append(value.toString());
    }
    // A stored empty array gives an empty list here, not the standard names.
    return names;
}

void CategoryList::add(const QString& name) {
    QStringList names = current();
    for (const QString& existing : names)
        if (existing.compare(name, Qt::CaseInsensitive) == 0) return;
    names.append(name);
    // Replaces the whole stored value: with nothing usable stored, adding "Nieuws" writes six
    // names, the five standard ones first.
    Settings::setJson(settingsKey, QJsonDocument(QJsonArray::fromStringList(names)));
}

} // namespace vorn
