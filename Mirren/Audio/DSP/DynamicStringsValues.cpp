// Texts in a growable vector; entries revealed again by a grown count are emptied, so that a
// shrink and a grow never bring back a text the owner had dropped.
#include "Mirren/Audio/DSP/DynamicStringsValues.h"

namespace Mirren::Audio::DSP
{

void CDynamicStringsValues::SetCount(int count, bool allowShrink)
{
    const int formerCount = strings.GetCount();
    strings.SetCount(count, allowShrink);
    for (int index = formerCount; index < strings.GetCount(); ++index)
        strings[index].Clear();
}

} // namespace Mirren::Audio::DSP
