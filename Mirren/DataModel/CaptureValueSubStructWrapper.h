// Shows one member of a struct-valued property of any object as a writable model parameter: a
// write changes that member and hands the whole struct back to the target's setter.
#pragma once

#include "Mirren/DataModel/ConstCaptureValueSubStructWrapper.h"
#include "Mirren/DataModel/WritableCaptureValueWrapper.h"

namespace Mirren::DataModel
{

// The writable form of TConstCaptureValueSubStructWrapper. A write reads the struct from the
// target, sets the component on that copy (to the nearest float, or truncated toward zero to an
// int) and calls targetSetter with the copy, so the other components go back as they were read,
// in the same call. Nothing is compared or limited: the target decides what it accepts.
//
// While the target or any of its member functions is missing a write changes nothing; the
// wrapper's own change event, when it has one, fires on every write either way.
//
// Ownership and threads as for the read-only form; gestures go to the given capture or to the
// wrapper's own.
template<typename Target, typename IConstInfo, typename CInfo, typename Struct, typename Component,
         typename GetterClass = Target>
class TCaptureValueSubStructWrapper
    : public TWritableCaptureValueWrapper<TConstCaptureValueSubStructWrapper<
          Target, IConstInfo, CInfo, Struct, Component, GetterClass>>
{
    using Base = TWritableCaptureValueWrapper<TConstCaptureValueSubStructWrapper<
        Target, IConstInfo, CInfo, Struct, Component, GetterClass>>;

public:
    using typename Base::ComponentGetter;
    using typename Base::Converter;
    using typename Base::TargetGetter;
    using TargetSetter = void (Target::*)(const Struct&);
    using ComponentSetter = void (Struct::*)(Component);

    TCaptureValueSubStructWrapper(Target* target, TargetGetter targetGetter,
                                  TargetSetter targetSetter, ComponentGetter componentGetter,
                                  ComponentSetter componentSetter,
                                  Core::IEventProvider* changedEvent, Core::ICapture* capture)
        : Base(capture, target, targetGetter, componentGetter, changedEvent),
          targetSetter(targetSetter), componentSetter(componentSetter)
    {
    }
    ~TCaptureValueSubStructWrapper() override = default;

    void SetValue(double value) override
    {
        if (this->HasTargetAndGetter() && targetSetter != nullptr && componentSetter != nullptr)
        {
            Struct changed = this->ReadStruct();
            (changed.*componentSetter)(Converter::Write(value));
            (this->GetTarget()->*targetSetter)(changed);
        }
        this->NotifyOwnChangedEvent();
    }

private:
    const TargetSetter targetSetter;
    const ComponentSetter componentSetter;
};

} // namespace Mirren::DataModel
