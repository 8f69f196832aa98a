// The hook that finishes every custom-property value made for one property before the value is
// applied (a hosted plug-in value learns its host context, for example), and its factory.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Connect.h"

namespace Mirren::DataModel::Objects
{

class IDynamicPropertyValue;
class IConstCustomPropertyInfo;

// Connect is called first with the description of the property being filled, then Execute with
// every value object just created for it (also with null when a load produced none), before the
// value is applied.
// The description handed to Connect is borrowed; it stays valid while the callback's owner fills
// the property.
class IPostCreateCallBack : public virtual Core::TIArgCommand<IDynamicPropertyValue*>,
                            public virtual Core::TIConnect<const IConstCustomPropertyInfo>
{
public:
    virtual ~IPostCreateCallBack() {}
};

// Hands out one new callback for each loader and reader of a custom property.
class IPostCreateCallBackFactory
{
public:
    // A new callback owned by the caller, or null when the factory has none to give.
    [[nodiscard]] virtual IPostCreateCallBack* Create() = 0;
    virtual ~IPostCreateCallBackFactory() {}
};

} // namespace Mirren::DataModel::Objects
