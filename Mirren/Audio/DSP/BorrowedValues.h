// Output values of an aggregate filter that show what its sub-filters hold: each entry refers
// to a sub-filter's own text, curve, surface or custom value, which is never copied.
#pragma once

#include "Mirren/Containers/ValueVector.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Mirren::Audio::DSP
{

// Value is what GetAt hands out: a text pointer (stored and handed out as it is) or a constant
// reference (stored as a pointer). The referred objects are borrowed; the owner re-points an
// entry whenever the object it shows may have changed. Not locked.
template<class Value>
class TBorrowedValues : public virtual Containers::IConstValueVector<Value>
{
public:
    using Stored = std::conditional_t<std::is_reference_v<Value>,
                                      std::add_pointer_t<std::remove_reference_t<Value>>, Value>;

    [[nodiscard]] int GetCount() const override { return static_cast<int>(values.size()); }
    // index is the caller's to keep in [0, GetCount()); an entry never set is not read.
    [[nodiscard]] Value GetAt(int index) const override
    {
        if constexpr (std::is_reference_v<Value>)
            return *values[static_cast<size_t>(index)];
        else
            return values[static_cast<size_t>(index)];
    }

    [[nodiscard]] Stored GetStored(int32_t index) const
    {
        return values[static_cast<size_t>(index)];
    }
    // RT.
    void SetStored(int32_t index, Stored value) noexcept
    {
        values[static_cast<size_t>(index)] = value;
    }
    // Not RT. Added entries are null.
    void SetCount(int32_t count) { values.resize(static_cast<size_t>(count), Stored{}); }

private:
    std::vector<Stored> values;
};

} // namespace Mirren::Audio::DSP
