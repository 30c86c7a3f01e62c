#pragma once

#include <QString>
#include <optional>

namespace vorn {

class ChangeNotifier;

// Passwords in the user's keyring (Secret Service): one item per account, all under
// the program's service name. Callable from any thread. A call never asks the user to
// unlock the keyring and never takes longer than callLimitMs: a locked, absent or
// silent keyring is a failed call.
class Keychain {
public:
    // What a read found. A keyring that could not be asked (no Secret Service, its
    // collection locked, the item unreadable) is a failure, never "nothing stored".
    struct Stored {
        std::optional<QString> password; // nothing: none stored (never written, or removed)
        bool failed = false;
        bool locked = false; // failed because the keyring's collection is locked
    };
    static Stored read(const QString& account);
    // Replaces the password in place; the empty text removes the item. False when the
    // keyring could not be written: then the previous password is still stored.
    static bool write(const QString& password, const QString& account);

    static constexpr int callLimitMs = 2000;
    // For the end of the process: calls that run end at once as failed, and so does
    // every later one, so nothing that ends waits for the keyring.
    static void endCalls();

    // Signals each time the Secret Service (again) takes its name on the session bus.
    // First called on the main thread.
    static ChangeNotifier& serviceAppeared();
};

} // namespace vorn
