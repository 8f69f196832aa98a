// A constant (a number or the result of a formula) shown as a read-only parameter, so that skin
// controls and links can read it like any other model value.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::Math
{
class IConstant;
}

namespace Mirren::DataModel::Objects
{

// Reads its constant anew on every GetValue and notices no change of it: whoever changes the
// constant (a skin formula parameter) announces the change itself, through the providers that the
// event getters return; the adapter never fires them and is never captured. Its description is a
// real parameter from 0 to 0 at 0 until its creator fills it. Single-thread object.
class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<double, IConstParamInfo>
{
public:
    // Holds constant, owned when takeOwnership is set, otherwise borrowed (the caller keeps it
    // alive as long as the adapter). A null constant is replaced by an owned constant 0.
    CConstantToCaptureParamAdapter(const Math::IConstant* constant, bool takeOwnership);
    CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
    CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;
    ~CConstantToCaptureParamAdapter() override;

    [[nodiscard]] const IConstParamInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstParamInfo& GetConstInfo() const override { return info; }
    // The constant's current value.
    [[nodiscard]] double GetValue() const override;
    // The value through the description's converter, followed by the unit when there is one.
    [[nodiscard]] const char* GetValueAsText() const override;
    [[nodiscard]] bool IsCaptured() const override { return false; }

    // The description through its writable class, for the creator, which fills it after
    // construction.
    [[nodiscard]] CParamInfo& GetWritableInfo() noexcept { return info; }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }

private:
    CParamInfo info;
    Core::TOwnershipWithClone<const Math::IConstant> constant;
    Core::CEventProvider valueChanged;
    Core::CEventProvider beginCapture;
    Core::CEventProvider endCapture;
};

} // namespace Mirren::DataModel::Objects
