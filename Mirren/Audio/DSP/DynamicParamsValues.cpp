// Parameter values in a growable vector whose added entries are zeroed, so that no entry is
// ever read before something was stored in it.
#include "Mirren/Audio/DSP/DynamicParamsValues.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{

CDynamicParamsValues::CDynamicParamsValues(int count, const double* values)
{
    SetCount(count, true);
    if (values != nullptr && count > 0)
        std::copy_n(values, count, this->values.GetData());
}

void CDynamicParamsValues::SetCount(int count, bool allowShrink)
{
    const int formerCount = values.GetCount();
    values.SetCount(count, allowShrink);
    const int newCount = values.GetCount();
    if (newCount > formerCount)
        std::fill(values.GetData() + formerCount, values.GetData() + newCount, 0.0);
}

} // namespace Mirren::Audio::DSP
