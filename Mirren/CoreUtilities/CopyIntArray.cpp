// Copying integer arrays.
#include "Mirren/CoreUtilities/CopyIntArray.h"

#include <algorithm>

namespace Mirren::CoreUtilities
{

// Resizes target first, then copies elements and flag, so the data pointer is taken from the block
// that SetCount leaves.
void CopyIntArray(Core::Array<int>& target, const Core::Array<int>& source)
{
    if (&target == &source)
        return;
    const int size = source.GetSize();
    target.SetCount(size);
    std::copy_n(source.GetData(), size, target.GetData());
    target.SetSizeOnly(source.IsSizeOnly());
    if (target.IsSizeOnly())
        return;
    // Size 3 in a capacity of 8 zeroes indices 3 to 7.
    for (int i = size; i < target.GetCapacity(); ++i)
        target[i] = 0;
}

} // namespace Mirren::CoreUtilities
