// Lets an owner that destroys objects only through IDestroy (a skin model's list of objects to
// destroy with it) own an object of any type.
#pragma once

#include "Mirren/Core/Destroy.h"
#include "Mirren/Core/Ownership.h"

namespace Mirren::CoreUtilities
{

// Owns the object it is given and deletes it, through T's virtual destructor, when the adapter
// itself is destroyed; a null object is allowed and deletes nothing. Not copyable: a copy would
// delete the object a second time.
template<typename T>
class TDestroyAdapter final : public virtual Core::IDestroy
{
public:
    explicit TDestroyAdapter(T* object) noexcept : object(object) {}
    TDestroyAdapter(const TDestroyAdapter&) = delete;
    TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;

    ~TDestroyAdapter() override
    {
        static_assert(Core::kIsDeletableThroughPointer<T>,
                      "an adapted object needs a virtual destructor");
        delete object;
    }

    [[nodiscard]] T* GetObject() const noexcept { return object; }

private:
    T* const object;
};

} // namespace Mirren::CoreUtilities
