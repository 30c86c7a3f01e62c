#pragma once

namespace vorn::FreedMemory {

// Gives the memory freed by a large burst of short-lived work back to the system. The
// allocator keeps freed pages for reuse, in every thread's arena: after a library reload
// or a plugin scan tens of MB the program never asks for again. It walks the whole heap,
// so it runs on the caller's thread and never belongs on the main or an audio thread.
void handBack();

} // namespace vorn::FreedMemory
