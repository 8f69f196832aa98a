// A growable vector of elements shown as the vector interface of what the elements implement:
// channel descriptions, folders, items and settings are handed around this way.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/DynamicVector.h"

namespace Mirren::CoreUtilities
{

// The elements live by value in the vector and belong to the collection; a change of count may
// reallocate them, which ends every reference taken before. Element needs a default
// constructor and copy assignment, and must be usable as I. IVectorOfI is the interface shown:
// IVector<I>, or IConstVector<I> for a read-only view.
// Not locked: one writer at a time.
template<class Element, class I, class IVectorOfI = Containers::IVector<I>,
         class Vector = Core::TDynamicVector<Element>>
class TDynamicCollection : public virtual IVectorOfI
{
public:
    TDynamicCollection() = default;

    // elementCount default-constructed elements (none for 0 or less).
    explicit TDynamicCollection(int elementCount) : vector(elementCount) {}

    [[nodiscard]] int GetCount() const override { return vector.GetCount(); }

    [[nodiscard]] const I& GetAt(int index) const override { return vector[index]; }
    // Overrides the writable access of IVector<I>; stays available to the owner of a collection
    // that shows itself read-only.
    [[nodiscard]] I& GetAt(int index) { return vector[index]; }

    // Kept elements keep their values; the caller sets the new ones (the vector default-constructs
    // class elements only when it reallocates).
    void SetCount(int elementCount, bool allowShrink)
    {
        vector.SetCount(elementCount, allowShrink);
    }

    [[nodiscard]] Vector& GetVector() noexcept { return vector; }
    [[nodiscard]] const Vector& GetVector() const noexcept { return vector; }

    // Refills the collection from source: its count (shrinking allowed), then element i copies
    // the source's element i through the element's own CopyFrom.
    void CopyFrom(const Containers::IConstVector<I>& source)
        requires requires(Element& element, const I& sourceElement) {
            element.CopyFrom(sourceElement);
        }
    {
        const int sourceCount = source.GetCount();
        vector.SetCount(sourceCount, true);
        for (int index = 0; index < sourceCount; ++index)
            vector[index].CopyFrom(source.GetAt(index));
    }

private:
    Vector vector;
};

} // namespace Mirren::CoreUtilities
