// Shows a getter and a setter of any object as a writable model parameter or string, so that
// skins can change plain values, control interfaces and switches that are not model values
// themselves.
#pragma once

#include "Mirren/DataModel/ConstCaptureValueWrapper.h"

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
    : public TConstCaptureValueWrapper<Target, IConstInfo, CInfo, Value, Converter, GetterClass>,
      public virtual TICaptureObject<typename TCaptureKind<IConstInfo>::Value, IConstInfo>
{
    using Base =
        TConstCaptureValueWrapper<Target, IConstInfo, CInfo, Value, Converter, GetterClass>;

public:
    using typename Base::Getter;
    using typename Base::ModelValue;
    using Setter = void (Target::*)(Arg);

    // As the read-only wrapper; setter must not be null either.
    TCaptureValueWrapper(Target* target, Getter getter, Setter setter,
                         Core::IEventProvider* changedEvent, Core::ICapture* capture)
        : Base(target, getter, changedEvent, capture), setter(setter),
          writableCapture(capture != nullptr ? capture : Base::GetOwnCapture())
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

    // A parameter reads the text with the description's converter and writes the number limited
    // to the description's range; a text that cannot be read, or a description without converter,
    // writes nothing and fires nothing. A string writes the text.
    void SetValueFromText(const char* text) override
    {
        ModelValue value{};
        if (this->ReadTypedText(text, &value))
            SetValue(value);
    }

    void BeginCapture() override { writableCapture->BeginCapture(); }
    void EndCapture() override { writableCapture->EndCapture(); }

private:
    const Setter setter;
    Core::ICapture* const writableCapture;
};

} // namespace Mirren::DataModel
