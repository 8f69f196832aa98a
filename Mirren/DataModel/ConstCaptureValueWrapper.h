// Shows one getter of any object as a read-only model parameter, so that skins can bind to plain
// values, control interfaces and accessors that are not model values themselves.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamValueText.h"

#include <cassert>
#include <memory>
#include <type_traits>

namespace Mirren::DataModel
{

// A read-only parameter whose value is getter's result on target, converted to a number by
// Converter::Read. The wrapper keeps no value: every read calls the getter.
//
// The description (CInfo, read as IConstInfo) starts as the kind's default, for a parameter a
// real one from 0 to 0 at 0; the creator fills it through GetWritableInfo. It converts the value
// to text and gives the value read while there is no target.
//
// GetterClass is the class that declares the getter: Target unless the getter is inherited from
// a virtual base (the value interfaces declare GetValue in their read-only base), where a pointer
// to the member cannot name Target.
//
// Ownership: target is not owned and must outlive the wrapper, or be null. A given change event
// and capture are not owned either; for the ones not given the wrapper makes and owns its own.
// Threads: the wrapper runs on the thread that calls it and locks nothing; the getter runs there.
template<typename Target, typename IConstInfo, typename CInfo, typename Value, typename Converter,
         typename GetterClass = Target>
class TConstCaptureValueWrapper : public virtual TIConstCaptureObject<double, IConstInfo>
{
    static_assert(std::is_base_of_v<GetterClass, Target>, "the getter must be Target's");

public:
    using TargetType = Target;
    using Getter = Value (GetterClass::*)() const;

    // changedEvent: the event through which the target tells of changes, or null when it has
    // none; the wrapper's own event then fires only on writes through a writable wrapper.
    // capture: the gesture state to report, or null for an own one. getter must not be null.
    TConstCaptureValueWrapper(Target* target, Getter getter, Core::IEventProvider* changedEvent,
                              Core::IConstCapture* capture)
        : info(TCaptureKind<IConstInfo>::CreateDefaultInfo()), target(target), getter(getter),
          ownChangedEvent(changedEvent == nullptr ? std::make_unique<Core::CEventProvider>()
                                                  : nullptr),
          ownCapture(capture == nullptr ? std::make_unique<Core::CCapture>() : nullptr),
          changedEvent(changedEvent != nullptr ? changedEvent : ownChangedEvent.get()),
          capture(capture != nullptr ? capture : ownCapture.get())
    {
        assert(getter != nullptr);
    }
    TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
    TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;
    ~TConstCaptureValueWrapper() override = default;

    // The description's default while there is no target.
    [[nodiscard]] double GetValue() const override
    {
        if (target == nullptr)
            return info.GetDefault();
        const GetterClass* const object = target;
        return Converter::Read((object->*getter)());
    }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return *changedEvent; }

    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override
    {
        return capture->GetBeginCaptureEvent();
    }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override
    {
        return capture->GetEndCaptureEvent();
    }
    [[nodiscard]] bool IsCaptured() const override { return capture->IsCaptured(); }

    [[nodiscard]] const IConstInfo& GetInfo() const override { return info; }
    [[nodiscard]] const IConstInfo& GetConstInfo() const override { return info; }
    // GetValue through the description's converter, followed by its unit.
    [[nodiscard]] const char* GetValueAsText() const override
    {
        return Objects::ValueToTextWithUnit(info, GetValue());
    }

    // For the creator, to describe the value before anyone binds to it.
    [[nodiscard]] CInfo& GetWritableInfo() noexcept { return info; }

protected:
    [[nodiscard]] Target* GetTarget() const noexcept { return target; }
    // Null when the change event was given.
    [[nodiscard]] Core::CEventProvider* GetOwnChangedEvent() const noexcept
    {
        return ownChangedEvent.get();
    }
    // Null when the capture was given.
    [[nodiscard]] Core::CCapture* GetOwnCapture() const noexcept { return ownCapture.get(); }

private:
    CInfo info;
    Target* const target;
    const Getter getter;
    const std::unique_ptr<Core::CEventProvider> ownChangedEvent;
    const std::unique_ptr<Core::CCapture> ownCapture;
    Core::IEventProvider* const changedEvent;
    Core::IConstCapture* const capture;
};

} // namespace Mirren::DataModel
