#include "Views/Library/LibraryTextOrder.h"

#include "Core/TextTools.h"

#include <QCollator>
#include <algorithm>
#include <unordered_set>

namespace vorn {

namespace {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

int compare(std::string_view a, std::string_view b) { return TextTools::standardOrder().compare(text(a), text(b)); }

} // namespace

LibraryTextOrder::LibraryTextOrder() = default;
LibraryTextOrder::~LibraryTextOrder() = default;

std::vector<qint64> LibraryTextOrder::ranks(const std::vector<std::string_view>& texts) {
    std::vector<const qint64*> stored(texts.size(), nullptr);
    std::vector<std::string_view> fresh;
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto found = known.find(texts[i]);
        if (found == known.end()) fresh.push_back(texts[i]);
        else stored[i] = &found->second;
    }
    if (!fresh.empty()) {
        std::sort(fresh.begin(), fresh.end());
        fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
        place(std::move(fresh));
    }
    // Read after placing: placing renumbers every text.
    std::vector<qint64> result(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) result[i] = stored[i] ? *stored[i] : known.find(texts[i])->second;
    // Texts of earlier loads that no row uses any more go once they are most of what is kept.
    if (known.size() > 2 * texts.size() + 1024) keepOnly(texts);
    return result;
}

void LibraryTextOrder::place(std::vector<std::string_view> fresh) {
    // The new texts in order among themselves: by sort key, made once per text.
    const QCollator& collator = TextTools::standardOrder();
    struct New {
        std::string_view text;
        QCollatorSortKey key;
    };
    std::vector<New> sorted;
    sorted.reserve(fresh.size());
    for (const std::string_view t : fresh) sorted.push_back({t, collator.sortKey(text(t))});
    std::stable_sort(sorted.begin(), sorted.end(), [](const New& a, const New& b) { return a.key.compare(b.key) < 0; });

    // Merged into the known order: each new text after every known text not after it, the
    // places found by halving, each search starting where the previous one ended.
    std::vector<Place> merged;
    merged.reserve(order.size() + sorted.size());
    size_t from = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const std::string_view t = sorted[i].text;
        size_t low = from, high = order.size();
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (compare(*order[middle].text, t) <= 0) low = middle + 1;
            else high = middle;
        }
        const bool afterPreviousNew = i > 0 && low == from;
        for (; from < low; ++from) merged.push_back(order[from]);
        const auto entry = known.emplace(std::string(t), 0).first;
        bool equal = false;
        if (afterPreviousNew) equal = sorted[i - 1].key.compare(sorted[i].key) == 0;
        else if (!merged.empty()) equal = compare(*merged.back().text, t) == 0;
        // Placed after every known text not after it, so the known text that follows is
        // after it too, and never equal to the one before it either.
        merged.push_back({&entry->first, &entry->second, equal});
    }
    for (; from < order.size(); ++from) merged.push_back(order[from]);
    order = std::move(merged);
    renumber();
}

void LibraryTextOrder::renumber() {
    qint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !order[i].equalsPrevious) ++rank;
        *order[i].rank = rank;
    }
}

void LibraryTextOrder::keepOnly(const std::vector<std::string_view>& used) {
    std::unordered_set<std::string_view> inUse;
    inUse.reserve(used.size());
    for (const std::string_view t : used) inUse.insert(t);
    std::vector<Place> kept;
    kept.reserve(inUse.size());
    std::vector<const std::string*> dropped;
    bool previousKept = false;
    for (Place place : order) {
        if (!inUse.count(*place.text)) {
            dropped.push_back(place.text);
            previousKept = false;
            continue;
        }
        if (!previousKept) place.equalsPrevious = !kept.empty() && compare(*kept.back().text, *place.text) == 0;
        kept.push_back(place);
        previousKept = true;
    }
    order = std::move(kept);
    for (const std::string* t : dropped) known.erase(*t);
    renumber();
}

} // namespace vorn
