// A resizable vector of parameter values: the parameter part of every set of input values and
// the per-sample increments of a block.
#pragma once

#include "Mirren/Audio/DSP/WritableValueVector.h"
#include "Mirren/Core/DynamicVector.h"

namespace Mirren::Audio::DSP
{

// Indexes are the caller's to keep in [0, GetCount()); they are asserted, not checked. Values
// added by a resize read 0 until set. Not locked: one thread at a time.
class CDynamicParamsValues : public virtual IValueVector<double>
{
public:
    CDynamicParamsValues() = default;
    // count values, copied from values when it is not null, else 0 (none for a count of 0 or
    // less).
    CDynamicParamsValues(int count, const double* values);
    CDynamicParamsValues(const CDynamicParamsValues& other) = default;
    CDynamicParamsValues& operator=(const CDynamicParamsValues& other) = default;
    ~CDynamicParamsValues() override = default;

    [[nodiscard]] int GetCount() const override { return values.GetCount(); }
    [[nodiscard]] double GetAt(int index) const override { return values[index]; }
    void SetAt(int index, double value) override { values[index] = value; }

    // Keeps the first values; the added ones read 0. Not RT when the count grows beyond the
    // capacity: the storage is then reallocated. A negative count is read as 0.
    void SetCount(int count, bool allowShrink);
    [[nodiscard]] int GetCapacity() const noexcept { return values.GetCapacity(); }

    [[nodiscard]] double* GetData() noexcept { return values.GetData(); }
    [[nodiscard]] const double* GetData() const noexcept { return values.GetData(); }

private:
    Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> values;
};

} // namespace Mirren::Audio::DSP
