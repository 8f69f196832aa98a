// The reference counting and interface query that every protocol object of drag and drop shares:
// one reference at creation, destroyed by the release of the last one.
#pragma once

#include "Platform/RefObject.h"

#include <cstdint>

namespace Mirren::GUI
{

// Answers the base id and Interface's own id with itself. Counts are plain: such objects are
// called on the thread that made them.
template<class Interface>
class TRefObjectBase : public Interface
{
public:
    Platform::HResult QueryInterface(const Platform::CInterfaceId& id, void** object) override
    {
        if (object == nullptr)
            return Platform::Hr::Pointer;
        if (id == Platform::IRefObject::kId || id == Interface::kId)
        {
            *object = static_cast<Interface*>(this);
            AddRef();
            return Platform::Hr::Ok;
        }
        *object = nullptr;
        return Platform::Hr::NoInterface;
    }
    std::uint32_t AddRef() override { return ++referenceCount; }
    std::uint32_t Release() override
    {
        const std::uint32_t count = --referenceCount;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    TRefObjectBase() = default;
    TRefObjectBase(const TRefObjectBase&) = delete;
    TRefObjectBase& operator=(const TRefObjectBase&) = delete;
    ~TRefObjectBase() override {}

private:
    std::uint32_t referenceCount = 1;
};

} // namespace Mirren::GUI
