// A read-only sequence that hands out values (or references it computes) instead of stored
// elements: for sequences that are views of objects held elsewhere.
#pragma once

#include "Mirren/Containers/Count.h"

namespace Mirren::Containers
{

// Indexes run from 0 to GetCount() - 1; implementations do not check them.
template<class T>
class IConstValueVector : public virtual IConstCount
{
public:
    [[nodiscard]] virtual T GetAt(int index) const = 0;
    virtual ~IConstValueVector() {}
};

} // namespace Mirren::Containers
