// What every value wrapper shares, whatever it reads: the description it owns, the change event
// and gesture state it reports (the target's or its own), and the text form of its value.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureKind.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamValueText.h"

#include <memory>
#include <type_traits>

namespace Mirren::DataModel
{

// The model object part of a value wrapper of kind IConstInfo: a parameter (IConstParamInfo, read
// as a double) or a string (IConstStringInfo, read as a text). The derived wrapper supplies
// GetValue from its target.
//
// The description (CInfo, read as IConstInfo) starts as the kind's default, for a parameter a
// real one from 0 to 0 at 0, for a string one without texts; the creator fills it through
// GetWritableInfo. It converts the value to text and gives the value read while there is no
// target.
//
// Ownership: a given change event and capture are not owned and must outlive the wrapper; for the
// ones not given the wrapper makes and owns its own. Threads: the wrapper runs on the thread that
// calls it and locks nothing.
template<typename IConstInfo, typename CInfo>
class TCaptureValueWrapperBase
    : public virtual TIConstCaptureObject<typename TCaptureKind<IConstInfo>::Value, IConstInfo>
{
public:
    using ModelValue = typename TCaptureKind<IConstInfo>::Value;
    using InfoInterface = IConstInfo;
    using ConstObject = TIConstCaptureObject<ModelValue, IConstInfo>;
    using Object = TICaptureObject<ModelValue, IConstInfo>;

    // changedEvent: the event through which the target tells of changes, or null when it has
    // none; the wrapper's own event then fires only on writes through a writable wrapper.
    // capture: the gesture state to report, or null for an own one.
    TCaptureValueWrapperBase(Core::IEventProvider* changedEvent, Core::IConstCapture* capture)
        : info(TCaptureKind<IConstInfo>::CreateDefaultInfo()),
          ownChangedEvent(changedEvent == nullptr ? std::make_unique<Core::CEventProvider>()
                                                  : nullptr),
          ownCapture(capture == nullptr ? std::make_unique<Core::CCapture>() : nullptr),
          changedEvent(changedEvent != nullptr ? changedEvent : ownChangedEvent.get()),
          capture(capture != nullptr ? capture : ownCapture.get())
    {
    }
    TCaptureValueWrapperBase(const TCaptureValueWrapperBase&) = delete;
    TCaptureValueWrapperBase& operator=(const TCaptureValueWrapperBase&) = delete;
    ~TCaptureValueWrapperBase() override = default;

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

    // A parameter: GetValue through the description's converter, followed by its unit. A string:
    // a copy of GetValue's text, empty when the target answers null (a source that has nothing to
    // show). Either way a new array that the caller releases with delete[].
    [[nodiscard]] const char* GetValueAsText() const override
    {
        const ModelValue value = this->GetValue();
        if constexpr (std::is_same_v<ModelValue, double>)
            return Objects::ValueToTextWithUnit(info, value);
        else
            return Core::StringDuplicate(value != nullptr ? value : "");
    }

    // For the creator, to describe the value before anyone binds to it.
    [[nodiscard]] CInfo& GetWritableInfo() noexcept { return info; }

protected:
    // What a writable wrapper sets for typed text: for a parameter the number read with the
    // description's converter and limited to its range, for a string the text itself. False,
    // with *value unchanged, when a parameter's text cannot be read.
    [[nodiscard]] bool ReadTypedText(const char* text, ModelValue* value) const
    {
        if constexpr (std::is_same_v<ModelValue, double>)
            return Objects::ReadParamValueFromText(info, text, value);
        else
        {
            *value = text;
            return true;
        }
    }

    // A writable wrapper's own event tells of every write through it, changed or not, since the
    // target has no event of its own to say whether the value moved.
    void NotifyOwnChangedEvent()
    {
        if (ownChangedEvent != nullptr)
            ownChangedEvent->Notify();
    }

    // Null when the capture was given.
    [[nodiscard]] Core::CCapture* GetOwnCapture() const noexcept { return ownCapture.get(); }

private:
    CInfo info;
    const std::unique_ptr<Core::CEventProvider> ownChangedEvent;
    const std::unique_ptr<Core::CCapture> ownCapture;
    Core::IEventProvider* const changedEvent;
    Core::IConstCapture* const capture;
};

} // namespace Mirren::DataModel
