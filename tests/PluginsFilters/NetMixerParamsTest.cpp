// The product mixer's published inputs and outputs, row by row against fixtures expanded from
// the mixer's tables (tests/PluginsFilters/tools/make_net_mixer_fixture.py), and its layouts.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"
#include "NetMixerTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::DataModel::Objects::IConstParamInfo;

// The trailing slash lets ReadRows append a bare file name.
const std::string kFixtures = std::string(CORVEX_FIXTURES_DIR) + "/mixer/";

// The fixture's fields, tab-separated; texts between '|' keep their spaces.
std::vector<std::vector<std::string>> ReadRows(const std::string& file)
{
    std::vector<std::vector<std::string>> rows;
    // A file that cannot be opened gives no rows instead of an error, so the tests compare row
    // counts or whole lists as well as single rows.
    std::ifstream in(kFixtures + file);
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        // An empty field between two tabs is kept, but nothing is added after a tab that ends the
        // line: "3", tab, "A", tab gives two fields. An empty last text therefore has to be
        // written as "||" to count as a field.
        while (std::getline(stream, field, '\t'))
        {
            // The bars protect leading and trailing spaces, so "| dB |" becomes " dB " and "||"
            // becomes an empty text. The size check comes first because front() and back() need a
            // non-empty field, and it leaves a lone "|" as it is, since one bar cannot both open
            // and close a text.
            if (field.size() >= 2 && field.front() == '|' && field.back() == '|')
                field = field.substr(1, field.size() - 2);
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

std::string KindName(int32_t type)
{
    // The three listed types have their own word; any other type, including one added later, reads
    // as "real" and is compared with the fixture as such.
    switch (type)
    {
    case Mirren::DataModel::Objects::kParamTypeBoolean:
        return "boolean";
    case Mirren::DataModel::Objects::kParamTypeInteger:
        return "integer";
    case Mirren::DataModel::Objects::kParamTypeTrigger:
        return "trigger";
    default:
        return "real";
    }
}

std::string Text(const IConstParamInfo& description, double value)
{
    // A description without a converter gets a marker of its own, so that the fixture can tell it
    // from one whose converter gives an empty text.
    if (description.GetValueToText() == nullptr)
        return "<none>";
    char* text = nullptr;
    description.GetValueToText()->ValueToText(value, &text);
    // The converter hands over an array that the caller must free. The returned string is built
    // from it before this owner goes out of scope and deletes it.
    const std::unique_ptr<char[]> owned(text);
    return owned.get();
}

std::string Number(double value)
{
    char text[32];
    // "%g" keeps six significant digits and drops trailing zeros: 8010.0 gives "8010", 0.5 gives
    // "0.5" and 1000000.0 gives "1e+06". The fixture's numbers must be written the same way, and
    // values that differ only beyond the sixth digit compare equal.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

class NetMixerParamsTest : public ::testing::Test
{
protected:
    // Declared before the mixer, so the temporary documents exist when the mixer is built and
    // outlive it when the members are destroyed in reverse order.
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
};

TEST_F(NetMixerParamsTest, ParametersMatchTheTableRowByRow)
{
    const auto rows = ReadRows("net-mixer-params.tsv");
    // The loop below follows the rows, so an empty or shortened fixture would pass without
    // checking the missing parameters; the fixed count stops that. Indices start at 0, which makes
    // 388 the last one.
    ASSERT_EQ(rows.size(), 389u);
    const auto& params = mixer.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), CNetMixer::kParamsCount);
    for (const auto& row : rows)
    {
        // Stops the test before a short row is read past its end, as row[6] would be.
        ASSERT_EQ(row.size(), 7u);
        const int index = std::stoi(row[0]);
        SCOPED_TRACE(row[0] + " " + row[1]);
        const IConstParamInfo& description = params.GetAt(index);
        EXPECT_EQ(description.GetName(), row[1]);
        EXPECT_EQ(KindName(description.GetType()), row[2]);
        // The limits and the default are compared as text because the fixture holds them as text,
        // which avoids parsing them back.
        EXPECT_EQ(Number(description.GetMin()), row[3]);
        EXPECT_EQ(Number(description.GetMax()), row[4]);
        EXPECT_EQ(Number(description.GetDefault()), row[5]);
        EXPECT_EQ(Text(description, description.GetDefault()), row[6]);
    }
}

TEST_F(NetMixerParamsTest, StringsPropertiesAndOutputsMatchInOrder)
{
    const auto strings = ReadRows("net-mixer-strings.tsv");
    const auto& stringInfos = mixer.GetInputStringsInfo();
    // Equal counts are needed before the loop: it visits only the fixture's rows and would not
    // notice an extra string in the mixer.
    ASSERT_EQ(stringInfos.GetCount(), static_cast<int>(strings.size()));
    for (const auto& row : strings)
    {
        SCOPED_TRACE(row[0]);
        const auto& description = stringInfos.GetAt(std::stoi(row[0]));
        EXPECT_EQ(description.GetName(), row[1]);
        EXPECT_EQ(description.GetDefault(), row[2]);
    }
    const auto properties = ReadRows("net-mixer-properties.tsv");
    const auto& propertyInfos = mixer.GetInputCustomPropertiesInfo();
    ASSERT_EQ(propertyInfos.GetCount(), static_cast<int>(properties.size()));
    for (const auto& row : properties)
    {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(propertyInfos.GetAt(std::stoi(row[0])).GetName(), row[1]);
    }
    // Field 0 names the list a row belongs to and field 2 holds the output's name. Rows carry no
    // index that is checked here, so their order within each list is the expected order of the
    // outputs.
    const auto outputs = ReadRows("net-mixer-outputs.tsv");
    std::vector<std::string> first;
    std::vector<std::string> second;
    std::vector<std::string> texts;
    for (const auto& row : outputs)
        (row[0] == "first" ? first : row[0] == "second" ? second : texts).push_back(row[2]);
    // Generic because it serves both parameter and string descriptions. The names are copied into
    // strings so that the vectors compare by content and not by pointer.
    const auto names = [](const auto& infos)
    {
        std::vector<std::string> result;
        for (int index = 0; index < infos.GetCount(); ++index)
            result.emplace_back(infos.GetAt(index).GetName());
        return result;
    };
    // Comparing whole vectors checks count, names and order at once: an output that is inserted,
    // missing or moved fails here.
    EXPECT_EQ(names(mixer.GetOutputParamsInfo()), first);
    EXPECT_EQ(names(mixer.GetSecondOutputParamsInfo()), second);
    EXPECT_EQ(names(mixer.GetOutputStringsInfo()), texts);
}

TEST_F(NetMixerParamsTest, SpotChecksOfTheFixedIndices)
{
    const auto& params = mixer.GetInputParamsInfo();
    const struct
    {
        int index;
        const char* name;
    } kCases[] = {
        {347, "IN1->Me"},     {348, "IN1->Others"},   {362, "IN8->Others"}, {363, "B1->Master"},
        {378, "B8->Aux"},     {379, "Master Clock"},  {381, "IN1 Timing"},  {388, "IN8 Timing"},
        {337, "Aux Output"},  {293, "Master Spread"}, {342, "Aux Spread"},  {295, "Master Mute"},
        {344, "Aux Mute"},    {14, "IN1 Mute"},       {15, "IN1 Solo"},     {133, "B1 Receive"},
        {134, "B1 Rcv Port"}, {124, "Self Solo"},     {127, "Busses"},      {380, "Latency Comp"},
        {297, "Macro 01"},    {336, "Macro 40"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_STREQ(params.GetAt(c.index).GetName(), c.name);
    }
    // The two negative values are the special choices and the busses count from 0, so the value 6
    // reads "Bus 7".
    EXPECT_EQ(Text(params.GetAt(379), -2.0), "None");
    EXPECT_EQ(Text(params.GetAt(379), -1.0), "Local");
    EXPECT_EQ(Text(params.GetAt(379), 6.0), "Bus 7");
    for (int bus = 1; bus <= 7; ++bus)
    {
        SCOPED_TRACE(bus);
        // Busses are numbered from 1 here but their parameter blocks start at 0, hence the minus
        // one. Both defaults step by ten per bus: 8010 for bus 1, 8070 for bus 7.
        const int base = CNetMixer::kFirstBusParam + CNetMixer::kBusParamsCount * (bus - 1);
        EXPECT_EQ(params.GetAt(base + 2).GetDefault(), 8000 + 10 * bus);
        EXPECT_EQ(params.GetAt(base + 6).GetDefault(), 8000 + 10 * bus);
    }
    // Every strip input offers "None" and the plug-in's four channels.
    for (int strip = 0; strip < CNetMixer::kStripsCount; ++strip)
    {
        // Offsets 1 and 2 from the strip's first parameter are its two inputs.
        for (int side = 1; side <= 2; ++side)
        {
            const IConstParamInfo& input = params.GetAt(
                CNetMixer::kFirstStripParam + CNetMixer::kStripParamsCount * strip + side);
            SCOPED_TRACE(input.GetName());
            EXPECT_EQ(Text(input, -1.0), "None");
            // The value is the channel counted from 0, the text counts from 1: 0 reads "Channel 1"
            // and 3 reads "Channel 4".
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(Text(input, channel), "Channel " + std::to_string(channel + 1));
        }
    }
}

// Skins show the busses' receive read-outs by index: each keeps the receive filter's type,
// range, unit and texts under the bus prefix.
TEST_F(NetMixerParamsTest, BusReadoutsKeepTheReceiveFiltersDescriptions)
{
    const auto& second = mixer.GetSecondOutputParamsInfo();
    // The recording outputs, one per chain, close the list, so this count also fixes where they
    // start.
    ASSERT_EQ(second.GetCount(), CNetMixer::kFirstRecordingOutput + CNetMixer::kChainsCount);
    for (int bus = 1; bus <= CNetMixer::kNetworkBussesCount; ++bus)
    {
        const auto& own = mixer.GetReceiveFilter(bus - 1)->GetOutputParamsInfo();
        // The index computed below steps by this constant for each bus. A filter with another
        // number of outputs would shift the read-outs of the busses after it.
        ASSERT_EQ(own.GetCount(), CNetMixer::kBusReadoutsCount);
        const std::string prefix = "B" + std::to_string(bus) + " ";
        for (int readout = 0; readout < own.GetCount(); ++readout)
        {
            const IConstParamInfo& expected = own.GetAt(readout);
            const IConstParamInfo& shown =
                second.GetAt(CNetMixer::kFirstBusReadoutOutput +
                             CNetMixer::kBusReadoutsCount * (bus - 1) + readout);
            SCOPED_TRACE(shown.GetName());
            EXPECT_EQ(std::string(shown.GetName()), prefix + expected.GetName());
            EXPECT_EQ(shown.GetType(), expected.GetType());
            EXPECT_EQ(shown.GetMin(), expected.GetMin());
            EXPECT_EQ(shown.GetMax(), expected.GetMax());
            EXPECT_EQ(shown.GetDefault(), expected.GetDefault());
            // Unlike EXPECT_EQ on the pointers, this compares the characters, and it also accepts
            // two null units as equal.
            EXPECT_STREQ(shown.GetUnit(), expected.GetUnit());
            // Both ends of the range and the default are tried, since a converter may treat the
            // limits specially, as the texts further down show.
            for (const double value : {expected.GetMin(), expected.GetDefault(), expected.GetMax()})
                EXPECT_EQ(Text(shown, value), Text(expected, value));
        }
    }
    // The receive filter's own texts, as a skin shows them.
    const struct
    {
        // An index into the second output list, not into the input parameters.
        int index;
        double value;
        const char* text;
    } kTexts[] = {
        {75, 101.0, "100+"},    // B1 Drop Outs
        {76, 12.0, "+12"},      // B1 Drift
        {89, 1.0, "Active"},    // B3 MIDI Activity
        {90, 3.0, "Error"},     // B3 uPnP Status
        {115, -1.0, "\u2014"},  // B7 Network Latency, not measured yet
    };
    for (const auto& c : kTexts)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Text(second.GetAt(c.index), c.value), c.text);
    }
}

TEST_F(NetMixerParamsTest, TheMIDIMapDefaultsToOneRoutePerSlotListEntry)
{
    ASSERT_EQ(mixer.GetSlotList().size(), 73u);
    const auto& midiMap = mixer.GetInputCustomPropertiesInfo().GetAt(69).GetDefault();
    // The property only promises the general value type. The cast gives null if the default is of
    // another type, and the check after it stops the test before the table is used.
    const auto* routes = dynamic_cast<const Mirren::Audio::MIDI::CMIDIRoutingTable*>(&midiMap);
    ASSERT_NE(routes, nullptr);
    EXPECT_EQ(routes->GetConnectionCount(), 73);
    // The endpoint's entry is null but still takes a place in the list, so the 73 routes include
    // one for it and every later slot keeps its index.
    EXPECT_EQ(mixer.GetSlotList()[CNetMixer::kEndpointSlotIndex], nullptr);
    for (size_t slot = 0; slot < mixer.GetSlotList().size(); ++slot)
    {
        if (slot != CNetMixer::kEndpointSlotIndex)
        {
            EXPECT_NE(mixer.GetSlotList()[slot], nullptr) << slot;
        }
    }
}

TEST_F(NetMixerParamsTest, TheHostLayoutsAndTheMixersOwnConfigurations)
{
    const auto& configurations = mixer.GetProcessInfo()->GetIOConfigurations();
    ASSERT_EQ(configurations.GetCount(), 4);
    const char* kNames[] = {"Stereo", "Stereo SC", "Stereo Aux", "Stereo Aux SC"};
    // The order is checked too, because each name is expected at its own index.
    for (int index = 0; index < 4; ++index)
        EXPECT_STREQ(configurations.GetAt(index).GetName(), kNames[index]);

    // The mixer alone offers 1 or 2 input busses with the master alone or master and aux.
    const CNetMixer bare(false, 4, 2);
    const auto& own = bare.GetProcessInfo()->GetIOConfigurations();
    const struct
    {
        int inputs;
        int outputs;
        int outputBuses;
    } kConfigurations[] = {{2, 2, 1}, {4, 2, 1}, {2, 4, 2}, {4, 4, 2}};
    // The table above varies the inputs first: entries 0 and 1 have the master alone with 2 and 4
    // inputs, entries 2 and 3 repeat this with the aux added.
    ASSERT_EQ(own.GetCount(), 4);
    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(index);
        const auto& configuration = own.GetAt(index);
        EXPECT_EQ(configuration.GetInputsInfo().GetCount(), kConfigurations[index].inputs);
        EXPECT_EQ(configuration.GetOutputsInfo().GetCount(), kConfigurations[index].outputs);
        const auto& outputBuses = configuration.GetOutputBusesInfo();
        // Must hold before the first bus is read, and it decides whether the aux is checked below.
        ASSERT_EQ(outputBuses.GetCount(), kConfigurations[index].outputBuses);
        EXPECT_STREQ(outputBuses.GetAt(0).GetName(), "Master");
        if (outputBuses.GetCount() > 1)
        {
            EXPECT_STREQ(outputBuses.GetAt(1).GetName(), "Aux");
            // Channels count from 0 across the output busses: the master takes 0 and 1, so the aux
            // begins at 2.
            EXPECT_EQ(outputBuses.GetAt(1).GetFirstChannel(), 2);
        }
    }
}

} // namespace
} // namespace PluginsFilters
