// A colour property of a drawer or canvas as three parameters "r", "g" and "b" from 0 to 1, which
// skins, links and scripts read and write by id. One instance per target class.
#pragma once

#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <cstddef>
#include <cstdint>

namespace Mirren::AppEngine
{

namespace ColorExposure
{

// The component's description: named "r", "g" or "b", real from 0 to 1 shown with two decimals,
// its default the byte as a fraction, then the element's "<name>.name" ... "<name>.default" (no
// colour prefix: "r.max" applies to the red of every colour of the element). The result of the
// attribute read.
bool DescribeComponent(CSkinModelFactory& factory,
                       const Containers::IConstNamedAttributes& attributes, const char* name,
                       uint8_t byte, DataModel::Objects::CParamInfo& info);

} // namespace ColorExposure

// Registers "<prefix>.r", "<prefix>.g" and "<prefix>.b", those the skin refers to, with the
// factory's model (which owns them) over getter and setter of target: a component reads as its
// byte / 255 and a write sets that byte (value x 255 limited to 0..255, rounded) and hands the
// whole colour, the other bytes as read, to the setter. changedEvent is the target's event of the
// colour, or null: each component then notifies every write through it, changed or not, and
// nothing of changes made by other paths. True when every attribute read and registration
// succeeded; a failure does not stop the later components. target must outlive the model's
// values. GUI thread only.
template<typename Target>
bool ExposeColorComponents(CSkinModelFactory& factory, const char* prefix,
                           const Containers::IConstNamedAttributes& attributes, Target& target,
                           Core::CColor (Target::*getter)() const,
                           void (Target::*setter)(const Core::CColor&),
                           Core::IEventProvider* changedEvent)
{
    using Wrapper = DataModel::TParamSubStructWrapper<Target, Core::CColor, float>;
    struct CComponent
    {
        const char* name;
        uint8_t Core::CColor::*byte;
        float (Core::CColor::*read)() const;
        void (Core::CColor::*write)(float);
    };
    static constexpr CComponent kComponents[] = {
        {"r", &Core::CColor::red, &Core::CColor::GetRed, &Core::CColor::SetRed},
        {"g", &Core::CColor::green, &Core::CColor::GetGreen, &Core::CColor::SetGreen},
        {"b", &Core::CColor::blue, &Core::CColor::GetBlue, &Core::CColor::SetBlue},
    };
    bool result = true;
    for (const CComponent& component : kComponents)
    {
        Core::CCharString id(prefix);
        id.Append(".");
        id.Append(component.name);
        if (!IsExposedValueReferred(factory, id))
            continue;
        DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0);
        const bool isRead = ColorExposure::DescribeComponent(
            factory, attributes, component.name, (target.*getter)().*component.byte, info);
        auto* const wrapper = DataModel::CreateCaptureValueSubStructWrapper<Wrapper>(
            &target, info, getter, setter, component.read, component.write, changedEvent, nullptr);
        result =
            factory.GetModel()->AddParam(id.c_str(), wrapper, factory.GetRequiredIds(), true) &&
            isRead && result;
    }
    return result;
}

} // namespace Mirren::AppEngine
