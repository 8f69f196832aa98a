// One read-only vector made of two others, one after the other: a plug-in's own parameter
// descriptions followed by those of its host side, for example.
#pragma once

#include "Mirren/Containers/Vector.h"

#include <utility>

namespace Mirren::CoreUtilities
{

// Borrows both sources, which must outlive the mux. Their counts are read at every call, so
// the mux follows them as they change. Not locked: no writer while it is read.
template<class I, class IConstVectorOfI = Containers::IConstVector<I>>
class TConstVectorMux : public virtual IConstVectorOfI
{
public:
    TConstVectorMux(const Containers::IConstVector<I>& first,
                    const Containers::IConstVector<I>& second) noexcept
        : first(&first), second(&second)
    {
    }

    [[nodiscard]] int GetCount() const override { return first->GetCount() + second->GetCount(); }

    [[nodiscard]] const I& GetAt(int index) const override
    {
        const int firstCount = first->GetCount();
        if (index < firstCount)
            return first->GetAt(index);
        return second->GetAt(index - firstCount);
    }

    // Exchanges the sources, so that the second's elements come first.
    virtual void Swap() noexcept { std::swap(first, second); }

private:
    const Containers::IConstVector<I>* first;
    const Containers::IConstVector<I>* second;
};

} // namespace Mirren::CoreUtilities
