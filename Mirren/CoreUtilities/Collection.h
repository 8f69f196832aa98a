// A fixed set of heap elements built once and shown through the vector interface of what they
// implement: dirty flags, parameter and curve descriptions.
#pragma once

#include "Mirren/Containers/Vector.h"

#include <cassert>
#include <memory>

namespace Mirren::CoreUtilities
{

// Each element is its own heap object, so references to elements stay valid for the life of
// the collection. The collection owns its elements and deletes them with itself; it is not
// copyable. IVectorOfI is the interface shown: IVector<I>, or IConstVector<I> for a read-only
// view. Not locked: one writer at a time.
template<class Element, class I, class IVectorOfI = Containers::IVector<I>>
class TCollection : public virtual IVectorOfI
{
public:
    // elementCount default-constructed elements (none for 0 or less).
    explicit TCollection(int elementCount) : TCollection(elementCount, nullptr) {}

    // elementCount elements, copies of sources[0] to sources[elementCount - 1]; a null sources
    // gives default-constructed elements.
    TCollection(int elementCount, const Element* sources)
    {
        if (elementCount <= 0)
            return;
        elements = std::make_unique<std::unique_ptr<Element>[]>(static_cast<size_t>(elementCount));
        for (int index = 0; index < elementCount; ++index)
        {
            elements[index] = sources == nullptr ? std::make_unique<Element>()
                                                 : std::make_unique<Element>(sources[index]);
        }
        count = elementCount;
    }

    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    [[nodiscard]] int GetCount() const override { return count; }

    [[nodiscard]] const I& GetAt(int index) const override { return ElementAt(index); }
    // Overrides the writable access of IVector<I>; stays available to the owner of a collection
    // that shows itself read-only.
    [[nodiscard]] I& GetAt(int index) { return ElementAt(index); }

private:
    [[nodiscard]] Element& ElementAt(int index) const noexcept
    {
        assert(index >= 0 && index < count);
        return *elements[index];
    }

    int count = 0;
    std::unique_ptr<std::unique_ptr<Element>[]> elements;
};

} // namespace Mirren::CoreUtilities
