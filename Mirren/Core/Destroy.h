// The common roots of ownership: an owner deletes an object through IDestroy without knowing its
// type, and reads the object it holds through IVoid without knowing its type either.
#pragma once

namespace Mirren::Core
{

// The virtual base of everything an owner may delete without knowing the concrete type.
class IDestroy
{
public:
    virtual ~IDestroy() {}
};

// An untyped view of the object a holder keeps; null when the holder is empty.
class IVoid : public virtual IDestroy
{
public:
    [[nodiscard]] virtual const void* GetConst() const = 0;
    [[nodiscard]] virtual void* Get() = 0;
    virtual ~IVoid() {}
};

} // namespace Mirren::Core
