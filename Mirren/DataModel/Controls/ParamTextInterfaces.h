// The faces of a parameter shown as text: the read-only text of a bound parameter, and the
// writable text whose writes are parsed into the parameter inside an edit gesture.
#pragma once

#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"

namespace Mirren::DataModel::Controls
{

// The text is never null; it notifies only when it really changes.
class IParamTextViewer : public virtual Core::TIConstValue<const char*>,
                         public virtual Core::IValueChangedEventProvider,
                         public virtual Core::IDisconnect
{
public:
    // The bound parameter; null when unbound.
    [[nodiscard]] virtual ConstParam* GetParam() const = 0;
    virtual ~IParamTextViewer() {}
};

// Writing a text sets the parameter from it; the gesture bracket reaches the parameter once.
class IParamTextControl : public virtual IParamTextViewer,
                          public virtual TICaptureValue<const char*>
{
public:
    // The bound parameter; null when unbound.
    [[nodiscard]] Param* GetParam() const override = 0;
    virtual ~IParamTextControl() {}
};

} // namespace Mirren::DataModel::Controls
