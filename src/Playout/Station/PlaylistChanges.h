#pragma once

#include "Core/ChangeNotifier.h"

#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

namespace vorn {

// The station's signal of playlist changes, which also keeps the ids of the items that
// recent changes replaced in place (same place, same id). An observer that followed the
// playlist up to a count asks which items changed since: the answer is known only when
// every change since that count was such a replacement and is still kept; otherwise it
// compares the whole playlist. Main thread only.
class PlaylistChanges : public ChangeNotifier {
public:
    using ChangeNotifier::ChangeNotifier;

    // The replacements kept at least; older ones are forgotten, so an observer that
    // fell further behind compares the whole playlist.
    static constexpr size_t kept = 16384;

    struct Replaced {
        qsizetype place; // in the playlist
        QUuid id;
        friend bool operator==(const Replaced&, const Replaced&) = default;
    };

    // Sent before the item at this place is replaced by one with the same id. Any other
    // change of the playlist (an insert, a move, a removal, a new list) is sent with
    // notify().
    void notifyItem(qsizetype place, const QUuid& id);
    // The items replaced since the count `seen`, in the order of the changes (an item
    // may come more than once); none when not every change since is known as one. Their
    // places hold as they are: no other change came since.
    std::optional<std::vector<Replaced>> itemsChangedSince(quint64 seen) const;

private:
    std::vector<std::pair<quint64, Replaced>> replaced; // by the count of their change
};

} // namespace vorn
