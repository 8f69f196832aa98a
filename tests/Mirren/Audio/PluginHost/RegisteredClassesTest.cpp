// The slot values are registered under the class ids that stored slots carry, so that a state
// read back re-creates them.
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"

#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

namespace
{

using Mirren::Audio::MIDI::CMIDIRoutingTable;
using Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue;
using Mirren::Audio::PluginHost::CParamsMappingTable;
using Mirren::Audio::PluginHost::IAudioPluginPropertyValue;
using Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::Testing::ExpectIdsInTable;
using Mirren::Testing::ExpectRegisteredAndCreatable;
using Mirren::Testing::RegisteredPair;

// Each pair names a class and an interface it is registered under. CBuiltInPluginPropertyValue
// appears with two interfaces, and both lookups must give the same id; the two tables are checked
// only as IDynamicPropertyValue. The ids are spelled out as text, so renaming a class or moving
// its namespace fails here before stored slots stop matching.
TEST(PluginHostRegisteredClassesTest, SlotValuesCarryTheirTableIdsAndAreCreatable)
{
    ExpectIdsInTable<CBuiltInPluginPropertyValue, IDynamicPropertyValue>(
        "Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue");
    ExpectIdsInTable<CBuiltInPluginPropertyValue, IAudioPluginPropertyValue>(
        "Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue");
    ExpectIdsInTable<CParamsMappingTable, IDynamicPropertyValue>(
        "Mirren::Audio::PluginHost::CParamsMappingTable");
    ExpectIdsInTable<CMIDIRoutingTable, IDynamicPropertyValue>(
        "Mirren::Audio::MIDI::CMIDIRoutingTable");
    // The first argument is a name prefix. The id of CMIDIRoutingTable starts with
    // Mirren::Audio::MIDI, which that prefix does not match, so it is listed by itself. A pair
    // added above belongs in this list too.
    ExpectRegisteredAndCreatable(
        "Mirren::Audio::PluginHost::", {"Mirren::Audio::MIDI::CMIDIRoutingTable"},
        {RegisteredPair<CBuiltInPluginPropertyValue, IDynamicPropertyValue>(),
         RegisteredPair<CBuiltInPluginPropertyValue, IAudioPluginPropertyValue>(),
         RegisteredPair<CParamsMappingTable, IDynamicPropertyValue>(),
         RegisteredPair<CMIDIRoutingTable, IDynamicPropertyValue>()});
}

} // namespace
