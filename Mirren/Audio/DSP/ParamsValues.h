// A fixed-size vector of parameter values that ignores indexes outside it: output parameter
// values of filters, which readers index by numbers they got elsewhere.
#pragma once

#include "Mirren/Audio/DSP/WritableValueVector.h"
#include "Mirren/Core/Array.h"

namespace Mirren::Audio::DSP
{

// The count is fixed at construction. Not locked: the owner's lock guards a vector read by
// another thread.
class CParamsValues : public virtual IValueVector<double>
{
public:
    // count values copied from values when it is not null, else 0.0; a count of 0 or less
    // allocates nothing.
    explicit CParamsValues(int count = 0, const double* values = nullptr);
    CParamsValues(const CParamsValues& other);
    CParamsValues& operator=(const CParamsValues&) = delete;
    ~CParamsValues() override = default;

    [[nodiscard]] int GetCount() const override { return values.GetSize(); }
    // 0.0 for an index outside the vector.
    [[nodiscard]] double GetAt(int index) const override;
    // Does nothing for an index outside the vector.
    void SetAt(int index, double value) override;

private:
    [[nodiscard]] bool IsInside(int index) const noexcept
    {
        return index >= 0 && index < values.GetSize();
    }

    Core::Array<double> values;
};

} // namespace Mirren::Audio::DSP
