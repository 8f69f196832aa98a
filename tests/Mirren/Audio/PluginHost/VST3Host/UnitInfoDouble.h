// The unit and program-list queries of the tests' edit controllers: every one answers that there
// is nothing, for a double to override those its case gives.
#pragma once

#include "pluginterfaces/vst/ivstunits.h"

namespace Mirren::Audio::VST3Host::Testing
{

// Stands in for a plug-in without units or program lists, answering the queries with zero or
// kResultFalse. The two zero counts keep a caller that loops over them from reaching the queries
// by index, and one that asks anyway is refused. A refused query leaves its output arguments
// unwritten, so a caller has to test the result before it reads them. The FUnknown methods stay
// pure here, so a derived double supplies queryInterface and the reference counting.
class CUnitInfoDouble : public Steinberg::Vst::IUnitInfo
{
public:
    // A double that overrides this count has to override getUnitInfo as well, or the units it
    // announces are refused one by one.
    Steinberg::int32 PLUGIN_API getUnitCount() override { return 0; }
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32, Steinberg::Vst::UnitInfo&) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::int32 PLUGIN_API getProgramListCount() override { return 0; }
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32,
                                                     Steinberg::Vst::ProgramListInfo&) override
    {
        return Steinberg::kResultFalse;
    }
    // The String128 is not even terminated here, so it holds a name only where a double overrides
    // this.
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                 Steinberg::Vst::String128) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                 Steinberg::Vst::CString,
                                                 Steinberg::Vst::String128) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID,
                                                       Steinberg::int32) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID,
                                                      Steinberg::int32, Steinberg::int16,
                                                      Steinberg::Vst::String128) override
    {
        return Steinberg::kResultFalse;
    }
    // Zero is the id of VST3's root unit, so this is a valid answer even with no units listed.
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return 0; }
    Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID) override
    {
        return Steinberg::kResultFalse;
    }
    // The UnitID reference keeps whatever the caller put there; it is no sign of the root unit.
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType,
                                               Steinberg::Vst::BusDirection, Steinberg::int32,
                                               Steinberg::int32, Steinberg::Vst::UnitID&) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32, Steinberg::int32,
                                                     Steinberg::IBStream*) override
    {
        return Steinberg::kResultFalse;
    }
};

} // namespace Mirren::Audio::VST3Host::Testing
