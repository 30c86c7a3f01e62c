#pragma once

#include <QList>
#include <algorithm>

namespace vorn {

// The standard move of a list's elements at a set of offsets to a destination offset:
// the moved elements keep their order and land before the element that stood at the
// destination (at the end for the list's size). Offsets outside the list are ignored.
template <typename T>
QList<T> movedToOffset(const QList<T>& list, QList<qsizetype> offsets, qsizetype destination) {
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    QList<T> moved, kept;
    qsizetype insertAt = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (std::binary_search(offsets.begin(), offsets.end(), i)) {
            moved.append(list[i]);
        } else {
            if (i < destination) ++insertAt;
            kept.append(list[i]);
        }
    }
    for (qsizetype i = 0; i < moved.size(); ++i) kept.insert(insertAt + i, moved[i]);
    return kept;
}

} // namespace vorn
