// The root unit's program list of a hosted VST3 controller read as presets, and the selection of
// one of them.
#include "Mirren/Audio/PluginHost/VST3Host/VST3Preset.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3HostText.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <string>

namespace Mirren::Audio::VST3Host
{

namespace
{

// More programs than any plug-in offers: a count above it is taken as a fault of the plug-in.
constexpr Steinberg::int32 kMaxPrograms = 65536;
// Parameters and units looked at; the walks stop there.
constexpr Steinberg::int32 kMaxParameters = 1 << 20;
// Also the limit for the walk over the program lists in FindProgramCount.
constexpr Steinberg::int32 kMaxUnits = 65536;

// The id of the first program-change parameter of the root unit, or -1.
int32_t FindProgramChangeParameter(Steinberg::Vst::IEditController& controller)
{
    const Steinberg::int32 count = controller.getParameterCount();
    // A negative count from the plug-in simply gives no pass through the loop.
    for (Steinberg::int32 index = 0; index < count && index < kMaxParameters; ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller.getParameterInfo(index, info) != Steinberg::kResultOk)
            continue;
        // Other units may have program-change parameters of their own; only the root unit's
        // belongs to the list that FindRootProgramList finds. Ids are unsigned in the SDK, so one
        // of 0x80000000 or above turns negative in the cast and is taken by the callers as no
        // parameter.
        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) != 0 &&
            info.unitId == Steinberg::Vst::kRootUnitId)
            return static_cast<int32_t>(info.id);
    }
    return -1;
}

// The root unit's program list id, or kNoProgramListId.
Steinberg::Vst::ProgramListID FindRootProgramList(Steinberg::Vst::IUnitInfo& units)
{
    const Steinberg::int32 count = units.getUnitCount();
    for (Steinberg::int32 index = 0; index < count && index < kMaxUnits; ++index)
    {
        Steinberg::Vst::UnitInfo info{};
        // The root unit may itself carry kNoProgramListId, which is returned as it is; the caller
        // treats that like a missing root unit.
        if (units.getUnitInfo(index, info) == Steinberg::kResultOk &&
            info.id == Steinberg::Vst::kRootUnitId)
            return info.programListId;
    }
    return Steinberg::Vst::kNoProgramListId;
}

// The number of programs of list listId (0 when it has none or is missing).
Steinberg::int32 FindProgramCount(Steinberg::Vst::IUnitInfo& units,
                                  Steinberg::Vst::ProgramListID listId)
{
    const Steinberg::int32 count = units.getProgramListCount();
    for (Steinberg::int32 index = 0; index < count && index < kMaxUnits; ++index)
    {
        Steinberg::Vst::ProgramListInfo info{};
        if (units.getProgramListInfo(index, info) != Steinberg::kResultOk)
            continue;
        // A matching list with a zero or negative count does not end the walk, so the result is
        // never negative.
        if (info.id == listId && info.programCount > 0)
            return info.programCount;
    }
    return 0;
}

// Falls back to a made-up name when the controller gives none, so that every program still gets an
// entry. The number counts from zero: the first program becomes "Preset 0".
std::string ReadProgramName(Steinberg::Vst::IUnitInfo& units,
                            Steinberg::Vst::ProgramListID listId, Steinberg::int32 program)
{
    Steinberg::Vst::String128 text{};
    if (units.getProgramName(listId, program, text) == Steinberg::kResultOk)
        return ReadVST3Text(text);
    return "Preset " + std::to_string(program);
}

} // namespace

void CVST3Preset::Setup(Steinberg::Vst::IEditController* newController,
                        Steinberg::Vst::IComponentHandler* newHandler, int32_t paramId,
                        double normalized, const char* newName)
{
    // Both pointers are stored without adding a reference, so the adapter has to keep the two
    // objects alive as long as the preset can be loaded.
    controller = newController;
    handler = newHandler;
    programChangeParamId = paramId;
    normalizedValue = normalized;
    name = newName;
}

bool CVST3Preset::Load()
{
    // A default-constructed preset stops here, its parameter id still being -1.
    if (programChangeParamId < 0 || controller == nullptr)
        return false;
    const auto id = static_cast<Steinberg::Vst::ParamID>(programChangeParamId);
    // Setting the value changes only the controller's side; the processor learns of the change
    // through performEdit on the handler. Without a handler the controller alone is changed and
    // the result is still true.
    controller->setParamNormalized(id, normalizedValue);
    if (handler != nullptr)
        handler->performEdit(id, normalizedValue);
    return true;
}

void BuildVST3PresetList(Steinberg::Vst::IEditController* controller,
                         Steinberg::Vst::IComponentHandler* handler, CVST3Presets& presets)
{
    if (controller == nullptr)
        return;
    // Looked up first because without this parameter no program could be selected and a list would
    // be useless.
    const int32_t paramId = FindProgramChangeParameter(*controller);
    if (paramId < 0)
        return;
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful query adds a reference to units, which the release at the end gives back. There
    // is no return between the two, and one added there would leak the reference.
    if (controller->queryInterface(Steinberg::Vst::IUnitInfo::iid,
                                   reinterpret_cast<void**>(&units)) != Steinberg::kResultOk ||
        units == nullptr)
        return;
    const Steinberg::Vst::ProgramListID listId = FindRootProgramList(*units);
    const Steinberg::int32 count =
        listId == Steinberg::Vst::kNoProgramListId ? 0 : FindProgramCount(*units, listId);
    // A count beyond the limit is not cut down to it: 65536 programs are listed, 65537 give no
    // entries at all.
    if (count > 0 && count <= kMaxPrograms)
    {
        // The elements must exist before the loop indexes them.
        presets.SetCount(count, true);
        for (Steinberg::int32 program = 0; program < count; ++program)
        {
            // Spreads the programs evenly over 0 to 1. With 5 programs, program 2 gets 2 / 4 = 0.5
            // and program 4 gets 1.0. A single program is handled apart, since it would divide 0
            // by 0.
            const double value = count == 1 ? 0.0 : static_cast<double>(program) / (count - 1);
            presets.GetVector()[program].Setup(controller, handler, paramId, value,
                                               ReadProgramName(*units, listId, program).c_str());
        }
    }
    units->release();
}

} // namespace Mirren::Audio::VST3Host
