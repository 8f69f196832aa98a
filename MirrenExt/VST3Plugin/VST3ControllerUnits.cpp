// The edit controller's MIDI mapping, units and program list: one unit per MIDI channel under the
// main unit, so that a host can show the "MIDI Program Change" parameters per channel.
#include "MirrenExt/VST3Plugin/VST3Controller.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "MirrenExt/VST3Plugin/VST3Guard.h"
#include "MirrenExt/VST3Plugin/VST3Text.h"


namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
} // namespace

// The bus index is ignored, so a controller maps to the same parameter whichever event bus the
// host asks about.
tresult PLUGIN_API CVST3Controller::getMidiControllerAssignment(
    Steinberg::int32, Steinberg::int16 channel, Steinberg::Vst::CtrlNumber midiCCNumber,
    Steinberg::Vst::ParamID& id)
{
    // A channel or number beyond the MIDI parameters would name some other parameter.
    if (channel < 0 || channel >= kMIDIChannels || midiCCNumber < 0 ||
        midiCCNumber >= kControllersPerChannel)
        return kResultFalse;
    // The ids form one block of 130 per channel, starting at controllerBaseId. Channel 2 with
    // controller 7 gives an offset of 2 * 130 + 7 = 267; channel 15 with pitch bend (129) gives
    // 2079, the last of the 2080 controller parameters. The stride and the range check above share
    // kControllersPerChannel, which keeps the channels from overlapping.
    id = static_cast<Steinberg::Vst::ParamID>(channel * kControllersPerChannel + controllerBaseId +
                                              midiCCNumber);
    return kResultOk;
}

Steinberg::int32 PLUGIN_API CVST3Controller::getUnitCount()
{
    return kUnitsCount;
}

tresult PLUGIN_API CVST3Controller::getUnitInfo(Steinberg::int32 unitIndex,
                                                Steinberg::Vst::UnitInfo& info)
{
    // Index 0 is the main unit and 1 to 16 are the MIDI channels.
    if (unitIndex < 0 || unitIndex >= kUnitsCount)
        return kResultFalse;
    // The host's struct is reset first, so nothing it held before the call survives in the answer.
    info = Steinberg::Vst::UnitInfo{};
    // A unit's id equals its index. getUnitByBus builds its ids on the same numbering, so the two
    // must change together.
    info.id = unitIndex;
    if (unitIndex == 0)
    {
        info.parentUnitId = Steinberg::Vst::kNoParentUnitId;
        // The same id that getProgramListInfo reports, which is how a host ties the list to this
        // unit.
        info.programListId = kFactoryListId;
        CopyToString128("Main Unit", info.name);
        return kResultOk;
    }
    info.parentUnitId = Steinberg::Vst::kRootUnitId;
    info.programListId = unitIndex;
    CopyToString128("MIDI Program Change", info.name);
    return kResultOk;
}

Steinberg::int32 PLUGIN_API CVST3Controller::getProgramListCount()
{
    return 1;
}

tresult PLUGIN_API CVST3Controller::getProgramListInfo(Steinberg::int32 listIndex,
                                                       Steinberg::Vst::ProgramListInfo& info)
{
    if (listIndex != 0)
        return kResultFalse;
    info = Steinberg::Vst::ProgramListInfo{};
    info.id = kFactoryListId;
    CopyToString128("Factory Presets", info.name);
    info.programCount = 0;
    return kResultOk;
}

tresult PLUGIN_API CVST3Controller::getProgramName(Steinberg::Vst::ProgramListID listId,
                                                   Steinberg::int32 programIndex,
                                                   Steinberg::Vst::String128 name)
{
    // Unlike the other queries here, this one reaches into the internals, so it runs inside the
    // guard.
    return CallGuarded([&]() -> tresult {
        // Tested before the presets are touched, and before anything is written through name.
        if (listId != kFactoryListId || name == nullptr)
            return kResultFalse;
        // The count is read anew on each call. With no factory presets every index is refused, 0
        // included.
        const int count = internals.GetPresets().GetFactoryPresetCount();
        if (programIndex < 0 || programIndex >= count)
            return kResultFalse;
        CopyToString128("Program", name);
        return kResultOk;
    });
}

tresult PLUGIN_API CVST3Controller::getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                   Steinberg::Vst::CString,
                                                   Steinberg::Vst::String128)
{
    return Steinberg::kNotImplemented;
}

tresult PLUGIN_API CVST3Controller::hasProgramPitchNames(Steinberg::Vst::ProgramListID,
                                                         Steinberg::int32)
{
    return Steinberg::kNotImplemented;
}

tresult PLUGIN_API CVST3Controller::getProgramPitchName(Steinberg::Vst::ProgramListID,
                                                        Steinberg::int32, Steinberg::int16,
                                                        Steinberg::Vst::String128)
{
    return Steinberg::kNotImplemented;
}

Steinberg::Vst::UnitID PLUGIN_API CVST3Controller::getSelectedUnit()
{
    return Steinberg::Vst::kRootUnitId;
}

tresult PLUGIN_API CVST3Controller::selectUnit(Steinberg::Vst::UnitID unitId)
{
    // The selection is not stored: accepting only the root unit keeps the answer in step with
    // getSelectedUnit, which returns a constant.
    return unitId == Steinberg::Vst::kRootUnitId ? kResultOk : kResultFalse;
}

tresult PLUGIN_API CVST3Controller::getUnitByBus(Steinberg::Vst::MediaType,
                                                 Steinberg::Vst::BusDirection, Steinberg::int32,
                                                 Steinberg::int32 channel,
                                                 Steinberg::Vst::UnitID& unitId)
{
    // Unit 0 is the main unit, hence the shift by one: channel 0 belongs to unit 1 and channel 15
    // to unit 16. Media type, direction and bus index play no part.
    unitId = channel + 1;
    return kResultOk;
}

tresult PLUGIN_API CVST3Controller::setUnitProgramData(Steinberg::int32, Steinberg::int32,
                                                       Steinberg::IBStream*)
{
    // The stream is left unread.
    return Steinberg::kNotImplemented;
}

} // namespace MirrenExt::VST3Plugin
