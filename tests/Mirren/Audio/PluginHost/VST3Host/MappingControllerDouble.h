// An edit controller of the tests that also maps MIDI controllers to parameters per event bus
// and channel, and assigns a unit to each MIDI channel of event input bus 0.
#pragma once

#include "ControllerDouble.h"
#include "UnitInfoDouble.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace Mirren::Audio::VST3Host::Testing
{

using Steinberg::int32;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::Vst::ParamID;

// Builds an edit controller whose MIDI mapping and unit assignments are lookup tables handed in at
// construction. ControllerParameter fills one parameter description, a list of these goes to the
// base controller, and the two maps stay in the derived class. A host reaches the maps through
// queryInterface, which answers the two extra interfaces itself and passes other ids to the base.
// A lookup that finds no entry returns kResultFalse, so a test decides what is mapped by what it
// puts in.
inline SControllerParameter ControllerParameter(ParamID id, int32_t flags = 0,
                                                int32_t stepCount = 0, int32_t unitId = 0)
{
    SControllerParameter parameter;
    parameter.id = id;
    parameter.flags = flags;
    parameter.stepCount = stepCount;
    parameter.unitId = unitId;
    return parameter;
}

// (event bus, channel, controller number) to parameter id.
using CAssignments = std::map<std::tuple<int32, int, int>, ParamID>;

class CMappingController final : public CControllerDouble,
                                 public Steinberg::Vst::IMidiMapping,
                                 public CUnitInfoDouble
{
public:
    CMappingController(const std::vector<SControllerParameter>& parameters,
                       CAssignments assignments, std::map<int, Steinberg::Vst::UnitID> channelUnits)
        : CControllerDouble(parameters), assignments(std::move(assignments)),
          channelUnits(std::move(channelUnits))
    {
    }

    // Each interface is a base subobject of its own, so the cast selects the pointer whose virtual
    // table fits the requested id. The reference is added first because the caller receives one
    // and has to release it.
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IMidiMapping::iid))
        {
            addRef();
            *object = static_cast<Steinberg::Vst::IMidiMapping*>(this);
            return kResultOk;
        }
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IUnitInfo::iid))
        {
            addRef();
            *object = static_cast<Steinberg::Vst::IUnitInfo*>(this);
            return kResultOk;
        }
        return CControllerDouble::queryInterface(iid, object);
    }
    // The interface bases each bring addRef and release; these overrides send them to
    // CControllerDouble, so a reference taken through one interface can be given back through
    // another.
    Steinberg::uint32 PLUGIN_API addRef() override { return CControllerDouble::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return CControllerDouble::release(); }

    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber number,
                                                   ParamID& id) override
    {
        // All three parts of the key must match: an entry for {0, 2, 7} does not answer channel 3
        // of bus 0. On a miss, id keeps the caller's value.
        const auto found = assignments.find({busIndex, channel, number});
        if (found == assignments.end())
            return kResultFalse;
        id = found->second;
        return kResultOk;
    }

    tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                    Steinberg::Vst::BusDirection direction, int32 busIndex,
                                    int32 channel, Steinberg::Vst::UnitID& unitId) override
    {
        // The result may be the end iterator here; it is read only after the condition below has
        // ruled that out.
        const auto found = channelUnits.find(channel);
        if (type != Steinberg::Vst::kEvent || direction != Steinberg::Vst::kInput ||
            busIndex != 0 || found == channelUnits.end())
            return kResultFalse;
        unitId = found->second;
        return kResultOk;
    }

private:
    CAssignments assignments;
    std::map<int, Steinberg::Vst::UnitID> channelUnits;
};

} // namespace Mirren::Audio::VST3Host::Testing
