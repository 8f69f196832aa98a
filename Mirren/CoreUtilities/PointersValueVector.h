// A read-only view of objects that live elsewhere, listed by pointer: the functions of a
// script or formula module, for example.
#pragma once

#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Core/DynamicVector.h"
#include "Mirren/CoreUtilities/ElementConverters.h"

namespace Mirren::CoreUtilities
{

// GetAt hands out the object as R (by default a constant reference). The pointers are
// borrowed: the objects must outlive their use through the vector, which never deletes them.
// The pointer vector does not keep its pointers when its count grows: its owner refills it
// after every change of count. Not locked: no writer while it is read.
template<class T, class R = const T&>
class TPointersValueVector : public virtual Containers::IConstValueVector<R>
{
public:
    TPointersValueVector() = default;

    // pointerCount null pointers (none for 0 or less).
    explicit TPointersValueVector(int pointerCount) : pointers(pointerCount) {}

    [[nodiscard]] int GetCount() const override { return pointers.GetCount(); }

    // Throws std::logic_error when the slot at index holds a null pointer.
    [[nodiscard]] R GetAt(int index) const override { return RequireObject(pointers[index]); }

    [[nodiscard]] Core::TNCDynamicVector<T*>& GetPointers() noexcept { return pointers; }
    [[nodiscard]] const Core::TNCDynamicVector<T*>& GetPointers() const noexcept
    {
        return pointers;
    }

private:
    Core::TNCDynamicVector<T*> pointers;
};

} // namespace Mirren::CoreUtilities
