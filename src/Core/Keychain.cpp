#include "Core/Keychain.h"

#include "Core/Product.h"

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

} // namespace

std::optional<QString> Keychain::read(const QString& account) {
    const QByteArray service = Product::bundleIdentifier.toUtf8();
    const QByteArray accountName = account.toUtf8();
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.constData(),
                                                "account", accountName.constData(), nullptr);
    if (error) g_error_free(error);
    if (!secret) return std::nullopt;
    const QByteArray bytes(secret);
    secret_password_free(secret);
    if (!g_utf8_validate(bytes.constData(), bytes.size(), nullptr)) return std::nullopt;
    return QString::fromUtf8(bytes);
}

bool Keychain::write(const QString& password, const QString& account) {
    const QByteArray service = Product::bundleIdentifier.toUtf8();
    const QByteArray accountName = account.toUtf8();
    GError* error = nullptr;
    if (password.isEmpty()) {
        secret_password_clear_sync(schema(), nullptr, &error, "service", service.constData(), "account",
                                   accountName.constData(), nullptr);
    } else {
        // Storing with the same attributes replaces the item's secret in place, so a
        // failed write leaves the old password rather than none.
        const QByteArray secret = password.toUtf8();
        const QByteArray itemLabel = (Product::name + QStringLiteral(": ") + account).toUtf8();
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, itemLabel.constData(),
                                   secret.constData(), nullptr, &error, "service", service.constData(),
                                   "account", accountName.constData(), nullptr);
    }
    const bool ok = error == nullptr;
    if (error) g_error_free(error);
    return ok;
}

} // namespace vorn
