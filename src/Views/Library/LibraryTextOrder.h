#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn {

// The place of texts in the standard order of names (TextTools::standardOrder), as whole
// numbers a sort compares instead of texts: texts that order counts as equal ("rock",
// "Rock") get the same number. The texts met are kept across library loads, so a reload
// after an edit only places the few texts it has not seen; placing a library's worth of
// new texts happens once. Main thread (the order is a thread's collator).
class LibraryTextOrder {
public:
    LibraryTextOrder();
    ~LibraryTextOrder();
    LibraryTextOrder(const LibraryTextOrder&) = delete;
    LibraryTextOrder& operator=(const LibraryTextOrder&) = delete;

    // The ranks of the given UTF-8 texts, in their order; texts not met before are placed first.
    std::vector<qint64> ranks(const std::vector<std::string_view>& texts);
    // How many texts are kept.
    size_t size() const { return known.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Place {
        const std::string* text;
        qint64* rank;
        bool equalsPrevious; // the standard order counts it equal to the text before it
    };
    void place(std::vector<std::string_view> fresh);
    void renumber();
    void keepOnly(const std::vector<std::string_view>& used);

    std::unordered_map<std::string, qint64, Hash, std::equal_to<>> known;
    std::vector<Place> order; // every known text, in the standard order
};

} // namespace vorn
