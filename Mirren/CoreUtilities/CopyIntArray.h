// Copying one integer array into another that keeps its own block and allocator, for the
// buffers that are refilled again and again without reallocating.
#pragma once

#include "Mirren/Core/Array.h"

namespace Mirren::CoreUtilities
{

// target takes source's size, its first size elements and its size-only flag. target's block is
// reused when its capacity suffices; otherwise it grows through target's own allocator. When
// the flag is clear, target's elements between size and capacity become 0. Copying an array
// onto itself changes nothing. An allocation failure throws std::bad_alloc and leaves target
// as it was.
void CopyIntArray(Core::Array<int>& target, const Core::Array<int>& source);

} // namespace Mirren::CoreUtilities
