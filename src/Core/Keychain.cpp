#include "Core/Keychain.h"

#include "Core/ChangeNotifier.h"
#include "Core/Product.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include <libsecret/secret.h>

namespace vorn {

namespace {

const SecretSchema* schema() {
    // Matched by attributes only, so `secret-tool lookup service … account …` finds the items.
    static const SecretSchema passwordSchema = {"nl.vorn.playout.Password",
                                                SECRET_SCHEMA_DONT_MATCH_NAME,
                                                {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                 {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                 {nullptr, {}}},
                                                0,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr};
    return &passwordSchema;
}

// A connection of its own for every call: the shared one libsecret keeps is tied to the
// daemon that answered first (its session for secrets among it), and would not read a
// keyring whose daemon was started again.
SecretService* openService(GError** error) {
    return secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, error);
}

// An item without an account carries the service attribute alone, in the same schema.
GHashTable* itemAttributes(const Keychain::Item& item) {
    const QByteArray service = item.service.toUtf8();
    if (!item.account) return secret_attributes_build(schema(), "service", service.constData(), nullptr);
    const QByteArray accountName = item.account->toUtf8();
    return secret_attributes_build(schema(), "service", service.constData(), "account", accountName.constData(),
                                   nullptr);
}

} // namespace

Keychain::Item Keychain::Item::ofAccount(const QString& account) { return {Product::bundleIdentifier, account}; }

Keychain::Stored Keychain::read(const Item& item) {
    Stored stored;
    GError* error = nullptr;
    SecretService* service = openService(&error);
    GHashTable* attributes = itemAttributes(item);
    // Locked items are found too: a locked keyring that holds the password must not
    // read as one that holds none.
    GList* items = service ? secret_service_search_sync(service, schema(), attributes,
                                                        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                                          SECRET_SEARCH_LOAD_SECRETS),
                                                        nullptr, &error)
                           : nullptr;
    g_hash_table_unref(attributes);
    if (error) {
        g_error_free(error);
        stored.failed = true;
    } else if (items) {
        auto* item = static_cast<SecretItem*>(items->data);
        SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        gsize length = 0;
        const gchar* text = value ? secret_value_get(value, &length) : nullptr;
        if (text && g_utf8_validate(text, gssize(length), nullptr))
            stored.password = QString::fromUtf8(text, qsizetype(length));
        else
            stored.failed = true;
        if (value) secret_value_unref(value);
    }
    g_list_free_full(items, g_object_unref);
    if (service) g_object_unref(service);
    return stored;
}

bool Keychain::write(const QString& password, const Item& item) {
    GError* error = nullptr;
    SecretService* service = openService(&error);
    GHashTable* attributes = itemAttributes(item);
    if (service && password.isEmpty()) {
        secret_service_clear_sync(service, schema(), attributes, nullptr, &error);
    } else if (service) {
        // Storing with the same attributes replaces the item's secret in place, so a
        // failed write leaves the old password rather than none.
        const QByteArray secret = password.toUtf8();
        const QByteArray itemLabel = (Product::name + QStringLiteral(": ") + item.account.value_or(item.service)).toUtf8();
        SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
        secret_service_store_sync(service, schema(), attributes, SECRET_COLLECTION_DEFAULT, itemLabel.constData(),
                                  value, nullptr, &error);
        secret_value_unref(value);
    }
    g_hash_table_unref(attributes);
    if (service) g_object_unref(service);
    const bool ok = error == nullptr;
    if (error) g_error_free(error);
    return ok;
}

ChangeNotifier& Keychain::serviceAppeared() {
    static ChangeNotifier* notifier = [] {
        auto* made = new ChangeNotifier; // lives for the whole run
        auto* watcher = new QDBusServiceWatcher(QStringLiteral("org.freedesktop.secrets"),
                                                QDBusConnection::sessionBus(),
                                                QDBusServiceWatcher::WatchForOwnerChange, made);
        // A new owner, also one that took the name over from another daemon.
        QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, made,
                         [made](const QString&, const QString&, const QString& newOwner) {
                             if (!newOwner.isEmpty()) made->notify();
                         });
        return made;
    }();
    return *notifier;
}

} // namespace vorn
