// Shows one member of a struct-valued property of any object (a colour's green, a size's width)
// as a read-only model parameter, so that skins can bind to the parts of a property one by one.
#pragma once

#include "Mirren/DataModel/CaptureValueWrapperBase.h"
#include "Mirren/DataModel/DefaultGetValueConverter.h"

#include <type_traits>

namespace Mirren::DataModel
{

// A read-only parameter whose value is one component of the Struct that targetGetter returns by
// value: componentGetter called on that copy, converted to a number (a float widened, an int
// exact). Nothing is kept: every read calls both getters.
//
// While the target or either getter is missing the description's default is read. GetterClass is
// the class that declares targetGetter, as for TConstCaptureValueWrapper.
//
// Ownership: target is not owned and must outlive the wrapper, or be null; the description, the
// change event and the capture as TCaptureValueWrapperBase says. Threads: the getters run on the
// thread that calls the wrapper.
template<typename Target, typename IConstInfo, typename CInfo, typename Struct, typename Component,
         typename GetterClass = Target>
class TConstCaptureValueSubStructWrapper : public TCaptureValueWrapperBase<IConstInfo, CInfo>
{
    static_assert(std::is_base_of_v<GetterClass, Target>, "the getter must be Target's");
    static_assert(std::is_same_v<typename TCaptureKind<IConstInfo>::Value, double>,
                  "a component is shown as a parameter");

    using Base = TCaptureValueWrapperBase<IConstInfo, CInfo>;

public:
    using TargetType = Target;
    using TargetGetter = Struct (GetterClass::*)() const;
    using ComponentGetter = Component (Struct::*)() const;
    using Converter = DefaultGetValueConverter<Component, double, Component>;

    // changedEvent and capture as TCaptureValueWrapperBase.
    TConstCaptureValueSubStructWrapper(Target* target, TargetGetter targetGetter,
                                       ComponentGetter componentGetter,
                                       Core::IEventProvider* changedEvent,
                                       Core::IConstCapture* capture)
        : Base(changedEvent, capture), target(target), targetGetter(targetGetter),
          componentGetter(componentGetter)
    {
    }
    ~TConstCaptureValueSubStructWrapper() override = default;

    [[nodiscard]] double GetValue() const override
    {
        if (target == nullptr || targetGetter == nullptr || componentGetter == nullptr)
            return this->GetInfo().GetDefault();
        return Converter::Read((ReadStruct().*componentGetter)());
    }

protected:
    [[nodiscard]] bool HasTargetAndGetter() const noexcept
    {
        return target != nullptr && targetGetter != nullptr;
    }
    [[nodiscard]] Target* GetTarget() const noexcept { return target; }
    // A copy of the target's struct; only while HasTargetAndGetter.
    [[nodiscard]] Struct ReadStruct() const
    {
        const GetterClass* const object = target;
        return (object->*targetGetter)();
    }

private:
    Target* const target;
    const TargetGetter targetGetter;
    const ComponentGetter componentGetter;
};

} // namespace Mirren::DataModel
