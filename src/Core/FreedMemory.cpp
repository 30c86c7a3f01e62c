#include "Core/FreedMemory.h"

#include <malloc.h>

namespace vorn::FreedMemory {

void handBack() { malloc_trim(0); }

} // namespace vorn::FreedMemory
