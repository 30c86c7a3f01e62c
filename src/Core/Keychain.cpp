#include "Core/Keychain.h"

#include "Core/ChangeNotifier.h"
#include "Core/Product.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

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

// Every keyring call runs under a cancellable that a watch thread cancels once the call
// is past its limit (a daemon that is stopped, or waits on a prompt, answers never),
// and that endCalls() cancels at once.
class RunningCalls {
public:
    static RunningCalls& shared() {
        static auto* calls = new RunningCalls; // its thread watches until the process ends
        return *calls;
    }

    void add(GCancellable* call) {
        std::lock_guard lock(mutex);
        if (ended) {
            g_cancellable_cancel(call);
            return;
        }
        deadlines.emplace(call, Clock::now() + std::chrono::milliseconds(Keychain::callLimitMs));
        if (!watching) {
            watching = true;
            std::thread([this] { watch(); }).detach();
        }
        wake.notify_one();
    }

    void remove(GCancellable* call) {
        std::lock_guard lock(mutex);
        deadlines.erase(call);
    }

    void endAll() {
        std::lock_guard lock(mutex);
        ended = true;
        for (const auto& [call, deadline] : deadlines) g_cancellable_cancel(call);
    }

private:
    using Clock = std::chrono::steady_clock;

    [[noreturn]] void watch() {
        std::unique_lock lock(mutex);
        for (;;) {
            auto next = Clock::time_point::max();
            const auto now = Clock::now();
            for (const auto& [call, deadline] : deadlines) {
                if (deadline <= now) g_cancellable_cancel(call);
                else next = std::min(next, deadline);
            }
            if (next == Clock::time_point::max()) wake.wait(lock);
            else wake.wait_until(lock, next);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::unordered_map<GCancellable*, Clock::time_point> deadlines;
    bool watching = false;
    bool ended = false;
};

class LimitedCall {
public:
    LimitedCall() : cancellable(g_cancellable_new()) { RunningCalls::shared().add(cancellable); }
    ~LimitedCall() {
        RunningCalls::shared().remove(cancellable);
        g_object_unref(cancellable);
    }
    LimitedCall(const LimitedCall&) = delete;
    LimitedCall& operator=(const LimitedCall&) = delete;

    GCancellable* const cancellable;
};

// A connection of its own for every call: the shared one libsecret keeps is tied to the
// daemon that answered first (its session for secrets among it), and would not read a
// keyring whose daemon was started again.
SecretService* openService(const LimitedCall& call, GError** error) {
    if (g_cancellable_set_error_if_cancelled(call.cancellable, error)) return nullptr;
    return secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, call.cancellable,
                                    error);
}

// Storing into or removing from a locked collection would ask the user to unlock it;
// so would storing where no default collection exists yet (it would be made).
bool defaultCollectionOpen(SecretService* service, const LimitedCall& call, GError** error) {
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, call.cancellable, error);
    if (!collection) return false;
    const bool open = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return open;
}

GHashTable* accountAttributes(const QString& account) {
    const QByteArray service = Product::bundleIdentifier.toUtf8();
    const QByteArray accountName = account.toUtf8();
    return secret_attributes_build(schema(), "service", service.constData(), "account", accountName.constData(),
                                   nullptr);
}

} // namespace

Keychain::Stored Keychain::read(const QString& account) {
    Stored stored;
    const LimitedCall call;
    GError* error = nullptr;
    SecretService* service = openService(call, &error);
    GHashTable* attributes = accountAttributes(account);
    // Locked items are found too, and stay locked: a locked keyring that holds the
    // password must not read as one that holds none.
    GList* items = service ? secret_service_search_sync(
                                 service, schema(), attributes,
                                 SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                 call.cancellable, &error)
                           : nullptr;
    g_hash_table_unref(attributes);
    if (error) {
        g_error_free(error);
        stored.failed = true;
    } else if (items) {
        auto* item = static_cast<SecretItem*>(items->data);
        stored.locked = secret_item_get_locked(item);
        SecretValue* value = stored.locked ? nullptr : secret_item_get_secret(item);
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

bool Keychain::write(const QString& password, const QString& account) {
    const LimitedCall call;
    GError* error = nullptr;
    SecretService* service = openService(call, &error);
    const bool open = service && defaultCollectionOpen(service, call, &error);
    GHashTable* attributes = accountAttributes(account);
    if (open && password.isEmpty()) {
        secret_service_clear_sync(service, schema(), attributes, call.cancellable, &error);
    } else if (open) {
        // Storing with the same attributes replaces the item's secret in place, so a
        // failed write leaves the old password rather than none.
        const QByteArray secret = password.toUtf8();
        const QByteArray itemLabel = (Product::name + QStringLiteral(": ") + account).toUtf8();
        SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
        secret_service_store_sync(service, schema(), attributes, SECRET_COLLECTION_DEFAULT, itemLabel.constData(),
                                  value, call.cancellable, &error);
        secret_value_unref(value);
    }
    g_hash_table_unref(attributes);
    if (service) g_object_unref(service);
    const bool ok = open && error == nullptr;
    if (error) g_error_free(error);
    return ok;
}

void Keychain::endCalls() { RunningCalls::shared().endAll(); }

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
