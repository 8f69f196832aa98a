// The MIDI controller settings as skin values: the ids registered only when referred to, their
// names, ranges and texts, and a change of the setting reaching the registered proxy on its
// timer.
#include "Mirren/Audio/PluginGUI/MIDICCExposure.h"

#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"
#include "tests/Support/TestMIDICCSetting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace MIDICCExposureTestDetail
{

// Each test puts skin ids into the model's required list, calls ExposeMIDICCSetting with a
// direction, an index and the fixture's setting, then looks the parameters up by id. The order
// matters: an id has to be in the list before the call, because ids nobody asked for are not
// registered. The info of the controlled parameter, here "Gain" from -24 to 12, gives the names
// their first word and the min and max values their limits.
std::string MIDICCTextOf(const DataModel::Objects::IConstParamInfo& info, double value)
{
    // ValueToText hands back an array that the caller has to free, so it is copied into the string
    // before delete[]; a null result becomes an empty string.
    char* text = nullptr;
    info.GetValueToText()->ValueToText(value, &text);
    std::string result(text != nullptr ? text : "");
    delete[] text;
    return result;
}

} // namespace MIDICCExposureTestDetail

using namespace MIDICCExposureTestDetail;

class MIDICCExposureTest : public ::testing::Test
{
protected:
    using Param = AppEngine::ISkinModel::Param;

    [[nodiscard]] Param* Find(const char* id) const
    {
        // An id that is not registered gives null here, which the tests use to show that something
        // was left out.
        return model->GetObjects().GetTypedObject<Param>(id, false);
    }

    DataModel::Testing::CSteppedTimerProvider timers;
    System::CMutexThreadInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    Corvex::Testing::CTestMIDICCSetting setting;
    const DataModel::Objects::CParamInfo controlled{DataModel::Objects::kParamTypeReal, -24.0, 12.0,
                                                    0.0, "Gain"};
    // Declared last so that it is destroyed first: it was given pointers to the timers, the
    // invoker and the log, and its proxies work on the setting.
    std::unique_ptr<AppEngine::CSkinModel> model =
        std::make_unique<AppEngine::CSkinModel>(&timers, &invoker, nullptr, &log);
};

TEST_F(MIDICCExposureTest, TheReferredValuesHaveTheirNamesRangesAndTexts)
{
    for (const char* id : {"midi.input3.channel", "midi.input3.cc", "midi.input3.min",
                           "midi.input3.max", "midi.input3.enabled"})
        model->GetRequiredIds().Add(id);
    // Set before the call so that the channel row can tell the current value (2) from the default
    // (0).
    setting.channel = 2;
    ASSERT_TRUE(ExposeMIDICCSetting(*model, false, 3, setting, controlled));

    const struct
    {
        const char* id;
        const char* name;
        double min;
        double max;
        double defaultValue;
        // For min and max this is what the setting holds (0 and 1), while their defaults are the
        // ends of the controlled range (-24 and 12).
        double shown;
        const char* text;
    } kCases[] = {
        {"midi.input3.channel", "Gain Channel", 0.0, 16.0, 0.0, 2.0, "2"},
        {"midi.input3.cc", "Gain CC", 0.0, 127.0, 65.0, 65.0, "65"},
        {"midi.input3.min", "Gain min", -24.0, 12.0, -24.0, 0.0, nullptr},
        {"midi.input3.max", "Gain max", -24.0, 12.0, 12.0, 1.0, nullptr},
        {"midi.input3.enabled", "Gain Enabled", 0.0, 1.0, 0.0, 0.0, "Off"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        Param* const param = Find(c.id);
        ASSERT_NE(param, nullptr);
        EXPECT_STREQ(param->GetInfo().GetName(), c.name);
        EXPECT_EQ(param->GetInfo().GetMin(), c.min);
        EXPECT_EQ(param->GetInfo().GetMax(), c.max);
        EXPECT_EQ(param->GetInfo().GetDefault(), c.defaultValue);
        EXPECT_EQ(param->GetValue(), c.shown);
        if (c.text != nullptr)
        {
            EXPECT_EQ(MIDICCTextOf(param->GetInfo(), param->GetValue()), c.text);
        }
    }
    EXPECT_EQ(MIDICCTextOf(Find("midi.input3.enabled")->GetInfo(), 1.0), "On");
}

TEST_F(MIDICCExposureTest, OnlyReferredIdsOfTheRightDirectionAreRegistered)
{
    model->GetRequiredIds().Add("midi.output0.cc");
    // Succeeds although it registers nothing: the required id is an output one and this call is
    // for an input.
    ASSERT_TRUE(ExposeMIDICCSetting(*model, false, 0, setting, controlled));
    EXPECT_EQ(Find("midi.input0.cc"), nullptr);
    ASSERT_TRUE(ExposeMIDICCSetting(*model, true, 0, setting, controlled));
    EXPECT_NE(Find("midi.output0.cc"), nullptr);
    for (const char* id : {"midi.output0.channel", "midi.output0.min", "midi.output0.max",
                           "midi.output0.enabled", "midi.output1.cc"})
        EXPECT_EQ(Find(id), nullptr) << id;
}

TEST_F(MIDICCExposureTest, ASettingChangeReachesTheProxyOnItsTimer)
{
    model->GetRequiredIds().Add("midi.input0.cc");
    ASSERT_TRUE(ExposeMIDICCSetting(*model, false, 0, setting, controlled));
    Param* const cc = Find("midi.input0.cc");
    ASSERT_NE(cc, nullptr);
    setting.SetNumber(20);
    timers.Tick();
    EXPECT_EQ(cc->GetValue(), 20.0);
    // The other direction needs no tick: a value written to the proxy is in the setting at once.
    cc->SetValue(30.0);
    EXPECT_EQ(setting.number, 30);
    EXPECT_EQ(cc->GetValue(), 30.0);
    // The proxy and its wrapper go with the model, before the setting.
    model.reset();
}

} // namespace Mirren::Audio::Plugin
