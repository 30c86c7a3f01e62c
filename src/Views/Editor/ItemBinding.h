#pragma once

#include "Core/PlaylistItem.h"

#include <functional>

namespace vorn {

// A two-way binding to one of the editor's working copies: every read takes the current
// value, every write replaces it, so the editor sees a change at once.
struct ItemBinding {
    std::function<PlaylistItem()> read;
    std::function<void(const PlaylistItem&)> write;
};

} // namespace vorn
