// Shows a stretch of an array (audio streams, MIDI events, preset files) through the vector
// interfaces, without copying the array or taking it over.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Array.h"
#include "Mirren/CoreUtilities/ElementConverters.h"

#include <algorithm>
#include <cassert>

namespace Mirren::CoreUtilities
{

namespace VectorAdapterDetail
{
// Count given to an adapter that follows the array's size, read at every call.
inline constexpr int kFollowArraySize = -1;

// The stretch is given by our own code, never by outside input: a bad one is a caller's fault.
[[nodiscard]] inline int CheckStart(int start) noexcept
{
    assert(start >= 0);
    return start;
}

[[nodiscard]] inline int CheckCount(int count) noexcept
{
    assert(count >= kFollowArraySize);
    return count;
}

// A followed size counts the elements from start to the array's size.
[[nodiscard]] inline int GetAdaptedCount(int count, int start, int arraySize) noexcept
{
    return count == kFollowArraySize ? std::max(arraySize - start, 0) : count;
}
} // namespace VectorAdapterDetail

// Element start + i of the array is element i of the vector, converted by Converter. The array
// is borrowed: it must outlive the adapter, which leaves it alone when destroyed. count is
// fixed, or kFollowArraySize (-1) to follow the array's current size. Indexes are not checked
// against the array, and a slot that holds no object (a null pointer element) must not be read. Not locked: used by the thread that uses the array.
template<class Element, class I, class ArrayType = Core::Array<Element>,
         class Converter = TIdentityConverter<Element, I>>
class TVectorAdapter : public virtual Containers::IVector<I>
{
public:
    static constexpr int kFollowArraySize = VectorAdapterDetail::kFollowArraySize;

    // start is at least 0; count is at least kFollowArraySize.
    TVectorAdapter(ArrayType& array, int start, int count)
        : array(&array), start(VectorAdapterDetail::CheckStart(start)),
          count(VectorAdapterDetail::CheckCount(count))
    {
    }

    [[nodiscard]] int GetCount() const override
    {
        return VectorAdapterDetail::GetAdaptedCount(count, start, array->GetSize());
    }

    [[nodiscard]] const I& GetAt(int index) const override
    {
        const Element& element = array->GetData()[start + index];
        return RequireObject(Converter::Convert(element));
    }

    [[nodiscard]] I& GetAt(int index) override
    {
        return RequireObject(Converter::Convert(array->GetData()[start + index]));
    }

private:
    ArrayType* array;
    int start;
    int count;
};

// The read-only form of TVectorAdapter, over an array that it only reads.
template<class Element, class I, class ArrayType = Core::Array<Element>,
         class Converter = TIdentityConverter<Element, I>>
class TConstVectorAdapter : public virtual Containers::IConstVector<I>
{
public:
    static constexpr int kFollowArraySize = VectorAdapterDetail::kFollowArraySize;

    // start is at least 0; count is at least kFollowArraySize.
    TConstVectorAdapter(const ArrayType& array, int start, int count)
        : array(&array), start(VectorAdapterDetail::CheckStart(start)),
          count(VectorAdapterDetail::CheckCount(count))
    {
    }

    [[nodiscard]] int GetCount() const override
    {
        return VectorAdapterDetail::GetAdaptedCount(count, start, array->GetSize());
    }

    [[nodiscard]] const I& GetAt(int index) const override
    {
        return RequireObject(Converter::Convert(array->GetData()[start + index]));
    }

private:
    const ArrayType* array;
    int start;
    int count;
};

} // namespace Mirren::CoreUtilities
