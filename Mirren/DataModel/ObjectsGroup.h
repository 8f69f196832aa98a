// Model objects that group named model objects (a channel strip's controls, a panel's values),
// seen through the faces that the dynamic-object builder and the model state walk use.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/ValueChangedEventProvider.h"

namespace Mirren::Runtime
{
class IDynamicObjectsDictionary;
}

namespace Mirren::DataModel
{

class IConstObjectInfo;

// The read-only face of a group: its description, a change event and the gesture state.
class IConstObjectsGroup : public virtual Core::IValueChangedEventProvider,
                           public virtual Core::IConstCapture
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";

    [[nodiscard]] virtual const IConstObjectInfo& GetInfo() const = 0;
    virtual ~IConstObjectsGroup() {}
};

class IObjectsGroup : public virtual IConstObjectsGroup, public virtual Core::ICapture
{
public:
    static constexpr const char* kInterfaceId = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";

    // The member objects by name, owned by the group; nested groups are members too.
    [[nodiscard]] virtual Runtime::IDynamicObjectsDictionary& GetObjectsDictionary() = 0;
    virtual ~IObjectsGroup() {}
};

} // namespace Mirren::DataModel
