#pragma once

#include <QString>
#include <optional>

namespace vorn {

class ChangeNotifier;

// Passwords in the user's keyring (Secret Service): one item per account, all under
// the program's service name. Callable from any thread.
class Keychain {
public:
    // What a read found. A keyring that could not be asked (no Secret Service, its
    // collection locked, the item unreadable) is a failure, never "nothing stored".
    struct Stored {
        std::optional<QString> password; // nothing: none stored (never written, or removed)
        bool failed = false;
    };
    static Stored read(const QString& account);
    // Replaces the password in place; the empty text removes the item. False when the
    // keyring could not be written: then the previous password is still stored.
    static bool write(const QString& password, const QString& account);

    // Signals each time the Secret Service (again) takes its name on the session bus.
    // First called on the main thread.
    static ChangeNotifier& serviceAppeared();
};

} // namespace vorn
