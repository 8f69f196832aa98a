// Shows a getter and a setter of any object as a writable model parameter or string, so that
// skins can change plain values, control interfaces and switches that are not model values
// themselves.
#pragma once

#include "Mirren/DataModel/ConstCaptureValueWrapper.h"
#include "Mirren/DataModel/WritableCaptureValueWrapper.h"

namespace Mirren::DataModel
{

// The writable form of TConstCaptureValueWrapper: a written value goes to setter on target,
// converted by Converter::Write (a string setter receives the caller's pointer). Nothing is
// compared or limited on a plain write: the setter's owner decides what it accepts. Only a number
// typed as text is limited to the description's range.
//
// Ownership and threads as for TConstCaptureValueWrapper; gestures go to the given capture or to
// the wrapper's own.
template<typename Target, typename IConstInfo, typename CInfo, typename Value, typename Arg,
         typename Converter, typename GetterClass = Target>
class TCaptureValueWrapper
    : public TWritableCaptureValueWrapper<
          TConstCaptureValueWrapper<Target, IConstInfo, CInfo, Value, Converter, GetterClass>>
{
    using Base = TWritableCaptureValueWrapper<
        TConstCaptureValueWrapper<Target, IConstInfo, CInfo, Value, Converter, GetterClass>>;

public:
    using typename Base::Getter;
    using typename Base::ModelValue;
    using Setter = void (Target::*)(Arg);

    // As the read-only wrapper; setter must not be null either.
    TCaptureValueWrapper(Target* target, Getter getter, Setter setter,
                         Core::IEventProvider* changedEvent, Core::ICapture* capture)
        : Base(capture, target, getter, changedEvent), setter(setter)
    {
        assert(setter != nullptr);
    }
    ~TCaptureValueWrapper() override = default;

    // Calls the setter, unless there is no target; then the wrapper's own change event, when it
    // has one, fires, whether or not the value changed. A target that has its own event tells
    // of the change itself.
    void SetValue(ModelValue value) override
    {
        Target* const target = this->GetTarget();
        if (target != nullptr)
            (target->*setter)(Converter::Write(value));
        this->NotifyOwnChangedEvent();
    }

private:
    const Setter setter;
};

} // namespace Mirren::DataModel
