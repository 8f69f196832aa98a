// The seven values of a MIDI controller setting as parameters, with their ranges, over a test
// setting.
#include "Mirren/Audio/Plugin/MIDICCValueWrappers.h"

#include "Mirren/DataModel/ParamInfo.h"

#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Support/TestMIDICCSetting.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Audio::Plugin
{
namespace MIDICCValueWrappersTestDetail
{

namespace Objects = DataModel::Objects;

} // namespace MIDICCValueWrappersTestDetail

using namespace MIDICCValueWrappersTestDetail;
using DataModel::IParamObject;
using DataModel::Testing::CEventCounter;

// A description of each controller value is made from the controlled parameter and then used to
// create a wrapper that reads and writes one field of a setting. The first test checks the
// descriptions alone, the second drives the wrappers over one shared setting. The setting's
// changed event is passed to each wrapper, so a write through the wrapper is heard as a change of
// its value.
TEST(MIDICCValueWrappersTest, TheSevenControllerValuesHaveTheirRanges)
{
    // Minimum and maximum take over this range, and their defaults are its ends, -24 and 12, not
    // the parameter's own default of 0.
    const Objects::CParamInfo controlled(Objects::kParamTypeReal, -24.0, 12.0, 0.0, "Gain");
    const struct
    {
        EMIDICCValue value;
        // Lower end for the channel, whose default follows it: 0 gives 0 to 16 with default 0, and
        // 1 gives 1 to 16 with default 1.
        int channelMin;
        Objects::ParamType type;
        double min;
        double max;
        double defaultValue;
    } kCases[] = {
        {EMIDICCValue::MIDIEnabled, 0, Objects::kParamTypeBoolean, 0.0, 1.0, 0.0},
        {EMIDICCValue::AutomationEnabled, 0, Objects::kParamTypeBoolean, 0.0, 1.0, 0.0},
        {EMIDICCValue::Channel, 0, Objects::kParamTypeInteger, 0.0, 16.0, 0.0},
        {EMIDICCValue::Channel, 1, Objects::kParamTypeInteger, 1.0, 16.0, 1.0},
        {EMIDICCValue::Number, 0, Objects::kParamTypeInteger, 0.0, 127.0, 65.0},
        {EMIDICCValue::Curve, 0, Objects::kParamTypeInteger, 0.0, 12.0, 6.0},
        {EMIDICCValue::Min, 0, Objects::kParamTypeReal, -24.0, 12.0, -24.0},
        {EMIDICCValue::Max, 0, Objects::kParamTypeReal, -24.0, 12.0, 12.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.value));
        const Objects::CParamInfo info = DescribeMIDICCValue(c.value, controlled, c.channelMin);
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetMin(), c.min);
        EXPECT_EQ(info.GetMax(), c.max);
        EXPECT_EQ(info.GetDefault(), c.defaultValue);
    }
}

TEST(MIDICCValueWrappersTest, EachControllerValueWritesItsOwnFieldAndTellsTheSettingsEvent)
{
    const Objects::CParamInfo controlled(Objects::kParamTypeReal, -24.0, 12.0, 0.0, "Gain");
    // Shared by all the cases, so the checks after the loop also show that no later wrapper
    // overwrote an earlier field.
    Corvex::Testing::CTestMIDICCSetting setting;
    const struct
    {
        EMIDICCValue value;
        // The numeric fields get different values, so two fields mixed up would show at the end.
        double written;
    } kCases[] = {
        {EMIDICCValue::MIDIEnabled, 1.0}, {EMIDICCValue::AutomationEnabled, 1.0},
        {EMIDICCValue::Channel, 3.0},     {EMIDICCValue::Number, 7.0},
        {EMIDICCValue::Curve, 2.0},       {EMIDICCValue::Min, -6.0},
        {EMIDICCValue::Max, 6.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.value));
        const std::unique_ptr<IParamObject> wrapper(
            CreateMIDICCValueWrapper(setting, c.value, DescribeMIDICCValue(c.value, controlled, 0),
                                     &setting.GetChangedEvent()));
        // The counter is declared after the wrapper and is destroyed before it, while the event
        // still exists.
        const CEventCounter changed(wrapper->GetValueChangedEvent());
        wrapper->SetValue(c.written);
        EXPECT_EQ(wrapper->GetValue(), c.written);
        // Exactly one: neither a missed notification nor a second one from both wrapper and
        // setting would pass.
        EXPECT_EQ(changed.GetCount(), 1);
    }
    EXPECT_TRUE(setting.midiEnabled);
    EXPECT_TRUE(setting.automationEnabled);
    EXPECT_EQ(setting.channel, 3);
    EXPECT_EQ(setting.number, 7);
    EXPECT_EQ(setting.curve, 2);
    EXPECT_EQ(setting.min, -6.0);
    EXPECT_EQ(setting.max, 6.0);
}

} // namespace Mirren::Audio::Plugin
