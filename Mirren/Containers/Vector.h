// Read-only and writable views of a sequence of elements, through which arrays, vectors and
// collections are handed around without saying how they store their elements.
#pragma once

#include "Mirren/Containers/Count.h"

namespace Mirren::Containers
{

// Indexes run from 0 to GetCount() - 1; implementations do not check them.
template<class I>
class IConstVector : public virtual IConstCount
{
public:
    [[nodiscard]] virtual const I& GetAt(int index) const = 0;
    virtual ~IConstVector() {}
};

template<class I>
class IVector : public virtual IConstVector<I>, public virtual IConstCount
{
public:
    using IConstVector<I>::GetAt;
    [[nodiscard]] virtual I& GetAt(int index) = 0;
    virtual ~IVector() {}
};

} // namespace Mirren::Containers
