// Shows one getter of any object as a read-only model parameter or string, so that skins can bind
// to plain values, control interfaces and accessors that are not model values themselves.
#pragma once

#include "Mirren/DataModel/CaptureValueWrapperBase.h"

#include <cassert>
#include <type_traits>

namespace Mirren::DataModel
{

// A read-only model value whose value is getter's result on target, converted by Converter::Read:
// to a number for a parameter (IConstInfo IConstParamInfo), handed through as the same pointer for
// a string (IConstStringInfo, Value const char*). The wrapper keeps no value: every read calls
// the getter. A string getter may answer null; the wrapper hands the null on and its text is
// then empty.
//
// GetterClass is the class that declares the getter: Target unless the getter is inherited from
// a virtual base (the value interfaces declare GetValue in their read-only base), where a pointer
// to the member cannot name Target.
//
// Ownership: target is not owned and must outlive the wrapper, or be null; the description, the
// change event and the capture as TCaptureValueWrapperBase says. Threads: the getter runs on the
// thread that calls the wrapper.
template<typename Target, typename IConstInfo, typename CInfo, typename Value, typename Converter,
         typename GetterClass = Target>
class TConstCaptureValueWrapper : public TCaptureValueWrapperBase<IConstInfo, CInfo>
{
    static_assert(std::is_base_of_v<GetterClass, Target>, "the getter must be Target's");

    using Base = TCaptureValueWrapperBase<IConstInfo, CInfo>;

public:
    using typename Base::ModelValue;
    using TargetType = Target;
    using Getter = Value (GetterClass::*)() const;

    // changedEvent and capture as TCaptureValueWrapperBase; getter must not be null.
    TConstCaptureValueWrapper(Target* target, Getter getter, Core::IEventProvider* changedEvent,
                              Core::IConstCapture* capture)
        : Base(changedEvent, capture), target(target), getter(getter)
    {
        assert(getter != nullptr);
    }
    ~TConstCaptureValueWrapper() override = default;

    // The description's default while there is no target.
    [[nodiscard]] ModelValue GetValue() const override
    {
        if (target == nullptr)
            return this->GetInfo().GetDefault();
        const GetterClass* const object = target;
        return Converter::Read((object->*getter)());
    }

protected:
    [[nodiscard]] Target* GetTarget() const noexcept { return target; }

private:
    Target* const target;
    const Getter getter;
};

} // namespace Mirren::DataModel
