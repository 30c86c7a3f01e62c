#include "Playout/Station/PlaylistChanges.h"

#include <algorithm>

namespace vorn {

void PlaylistChanges::notifyItem(qsizetype place, const QUuid& id) {
    // Trimmed by halves, so a long re-read moves the kept ids only now and then.
    if (replaced.size() >= 2 * kept) replaced.erase(replaced.begin(), replaced.end() - kept);
    replaced.emplace_back(count() + 1, Replaced{place, id});
    notify();
}

std::optional<std::vector<PlaylistChanges::Replaced>> PlaylistChanges::itemsChangedSince(quint64 seen) const {
    if (seen > count()) return std::nullopt;
    // Every count has at most one kept replacement: the changes since are all known
    // exactly when as many replacements as changes came after `seen`.
    const auto after = std::upper_bound(replaced.begin(), replaced.end(), seen,
                                        [](quint64 at, const auto& entry) { return at < entry.first; });
    if (quint64(replaced.end() - after) != count() - seen) return std::nullopt;
    std::vector<Replaced> items;
    items.reserve(size_t(replaced.end() - after));
    for (auto entry = after; entry != replaced.end(); ++entry) items.push_back(entry->second);
    return items;
}

} // namespace vorn
