// Output parameter values: a reader's index is not trusted, so access outside the vector is
// harmless instead of undefined.
#include "Mirren/Audio/DSP/ParamsValues.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{

CParamsValues::CParamsValues(int count, const double* values) : values(count)
{
    if (values != nullptr && count > 0)
        std::copy_n(values, count, this->values.GetData());
}

CParamsValues::CParamsValues(const CParamsValues& other)
    : CParamsValues(other.GetCount(), other.values.GetData())
{
}

double CParamsValues::GetAt(int index) const
{
    return IsInside(index) ? values[index] : 0.0;
}

void CParamsValues::SetAt(int index, double value)
{
    if (IsInside(index))
        values[index] = value;
}

} // namespace Mirren::Audio::DSP
