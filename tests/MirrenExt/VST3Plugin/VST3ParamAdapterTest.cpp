// One parameter between host and plug-in: the conversions through the MIDI setting's range and
// curve, host changes that notify once per real change, and plug-in changes and gestures that
// reach the host only on its main thread, in the order begin, value, end; a gesture that brings
// no new value reaches it not at all.
#include "MirrenExt/VST3Plugin/VST3ParamAdapter.h"

#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"

#include "tests/MirrenExt/VST3Plugin/VST3HostRecorder.h"

#include <gtest/gtest.h>

#include <thread>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Mirren::DataModel::Objects::CParamInfo;
namespace VST3ParamAdapterObjects = Mirren::DataModel::Objects;

struct CCounter
{
    void Count() { ++count; }
    int count = 0;
    Mirren::Core::TCommand<CCounter> command{this, &CCounter::Count};
};

Mirren::Audio::Plugin::CMIDICCSetting MakeSetting(double min, double max, int curve)
{
    Mirren::Audio::Plugin::CMIDICCSetting setting;
    setting.SetMin(min);
    setting.SetMax(max);
    setting.SetCurve(curve);
    return setting;
}

TEST(VST3ParamAdapterTest, ConversionsFollowTheSettingsRangeAndCurve)
{
    const CParamInfo gain(VST3ParamAdapterObjects::kParamTypeReal, 0.0, 2.0, 1.0, "Gain");
    const struct
    {
        const char* name;
        double min;
        double max;
        int curve;
        double normalized;
        double plain;
    } kCases[] = {
        {"full range", 0.0, 2.0, Mirren::DataModel::kResponseCurveLinear, 0.8, 1.6},
        {"half the range", 0.5, 1.5, Mirren::DataModel::kResponseCurveLinear, 0.25, 0.75},
        {"square curve", 0.0, 2.0, Mirren::DataModel::kResponseCurveSquare, 0.5, 0.5},
        {"reversed range", 2.0, 0.0, Mirren::DataModel::kResponseCurveLinear, 0.25, 1.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const auto setting = MakeSetting(c.min, c.max, c.curve);
        const CVST3ParamAdapter adapter(3, gain, setting);
        EXPECT_NEAR(adapter.ToPlain(c.normalized), c.plain, 1e-12);
        EXPECT_NEAR(adapter.ToNormalized(c.plain), c.normalized, 1e-12);
    }
    // Beyond the setting's range the host's value is held to 0..1.
    const auto narrow = MakeSetting(0.5, 1.5, Mirren::DataModel::kResponseCurveLinear);
    const CVST3ParamAdapter adapter(3, gain, narrow);
    EXPECT_DOUBLE_EQ(adapter.ToNormalized(2.0), 1.0);
    EXPECT_DOUBLE_EQ(adapter.ToNormalized(0.0), 0.0);
    // A setting whose ends meet: the difference of positions, held, not scaled.
    const auto point = MakeSetting(1.0, 1.0, Mirren::DataModel::kResponseCurveLinear);
    const CVST3ParamAdapter pinned(3, gain, point);
    EXPECT_DOUBLE_EQ(pinned.ToNormalized(2.0), 0.5);
    EXPECT_DOUBLE_EQ(pinned.ToNormalized(0.0), 0.0);
}

TEST(VST3ParamAdapterTest, StartsAtTheDefaultOnBothScales)
{
    const CParamInfo gain(VST3ParamAdapterObjects::kParamTypeReal, 0.0, 2.0, 0.5, "Gain");
    const auto setting = MakeSetting(0.0, 2.0, Mirren::DataModel::kResponseCurveLinear);
    const CVST3ParamAdapter adapter(7, gain, setting);
    EXPECT_EQ(adapter.GetId(), 7);
    EXPECT_DOUBLE_EQ(adapter.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(adapter.GetNormalized(), 0.25);
    EXPECT_STREQ(adapter.GetInfo().GetName(), "Gain");
}

// What the editor's text fields type into the parameter: read by the description's converter and
// held to its range, a "nan" included, so that no number outside the range reaches the host.
TEST(VST3ParamAdapterTest, TypedTextIsHeldToTheRange)
{
    const CParamInfo gain(VST3ParamAdapterObjects::kParamTypeReal, 0.0, 2.0, 0.5, "Gain");
    const auto setting = MakeSetting(0.0, 2.0, Mirren::DataModel::kResponseCurveLinear);
    const struct
    {
        const char* text;
        double plain;
    } kCases[] = {
        {"1.5", 1.5}, {"5", 2.0}, {"-1", 0.0}, {"nan", 2.0}, {"loud", 0.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CVST3ParamAdapter adapter(7, gain, setting);
        adapter.SetValueFromText(c.text);
        EXPECT_EQ(adapter.GetValue(), c.plain);
    }
}

TEST(VST3ParamAdapterTest, HostChangesNotifyOncePerPlainChangeAndAreNotSentBack)
{
    const CParamInfo gain(VST3ParamAdapterObjects::kParamTypeReal, 0.0, 2.0, 1.0, "Gain");
    const auto setting = MakeSetting(0.0, 2.0, Mirren::DataModel::kResponseCurveLinear);
    CVST3ParamAdapter adapter(1, gain, setting);
    Testing::CEditRecorder host;
    Testing::CMainThreadNotifier notifier;
    adapter.SetHandlers(&host, &notifier);
    CCounter changes;
    adapter.GetValueChangedEvent().AddListener(changes.command);
    adapter.SetNormalizedFromHost(0.8);
    adapter.SetNormalizedFromHost(0.8);
    EXPECT_EQ(changes.count, 1);
    EXPECT_DOUBLE_EQ(adapter.GetValue(), 1.6);
    EXPECT_TRUE(host.Take().empty());

    // A switch: two host values on the same side of the middle are one plain value.
    const CParamInfo toggle(VST3ParamAdapterObjects::kParamTypeBoolean, 0.0, 1.0, 0.0, "Toggle");
    const auto toggleSetting = MakeSetting(0.0, 1.0, Mirren::DataModel::kResponseCurveLinear);
    CVST3ParamAdapter stepped(2, toggle, toggleSetting);
    CCounter steps;
    stepped.GetValueChangedEvent().AddListener(steps.command);
    stepped.SetNormalizedFromHost(0.7);
    stepped.SetNormalizedFromHost(0.9);
    EXPECT_EQ(steps.count, 1);
    EXPECT_DOUBLE_EQ(stepped.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(stepped.GetNormalized(), 0.9);
    stepped.GetValueChangedEvent().RemoveListener(steps.command);
    adapter.GetValueChangedEvent().RemoveListener(changes.command);
    adapter.SetHandlers(nullptr, nullptr);
}

TEST(VST3ParamAdapterTest, PluginChangesOnTheMainThreadReachTheHostAtOnce)
{
    const CParamInfo gain(VST3ParamAdapterObjects::kParamTypeReal, 0.0, 2.0, 1.0, "Gain");
    const auto setting = MakeSetting(0.0, 2.0, Mirren::DataModel::kResponseCurveLinear);
    CVST3ParamAdapter adapter(4, gain, setting);
    Testing::CEditRecorder host;
    Testing::CMainThreadNotifier notifier;
    adapter.SetHandlers(&host, &notifier);
    adapter.BeginCapture();
    adapter.SetValue(0.5);
    adapter.SetValue(0.5);
    adapter.EndCapture();
    const std::vector<std::string> expected = {"begin 4", "perform 4 0.250000", "end 4"};
    EXPECT_EQ(host.Take(), expected);
    EXPECT_EQ(notifier.pendingCount.load(), 0);
    // A second begin, or an end without a gesture, changes nothing; a gesture that brings no
    // new value (a click, a box opened and left, the value typed again) leaves the host no
    // begin and end.
    CCounter begun;
    adapter.GetBeginCaptureEvent().AddListener(begun.command);
    adapter.BeginCapture();
    adapter.BeginCapture();
    adapter.SetValue(0.5);
    EXPECT_EQ(begun.count, 1);
    adapter.EndCapture();
    adapter.EndCapture();
    EXPECT_TRUE(host.Take().empty());
    EXPECT_FALSE(adapter.IsCaptured());
    // A value without a gesture is an edit of its own.
    adapter.SetValue(1.0);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"begin 4", "perform 4 0.500000", "end 4"}));
    adapter.GetBeginCaptureEvent().RemoveListener(begun.command);
    adapter.SetHandlers(nullptr, nullptr);
}

TEST(VST3ParamAdapterTest, ChangesElsewhereWaitForTheRefreshThenArriveInOrder)
{
    // Without settings of their own, both adapters cover the description's range linearly.
    const CParamInfo gain(VST3ParamAdapterObjects::kParamTypeReal, 0.0, 2.0, 1.0, "Gain");
    CParamInfo infos[] = {gain, gain};
    struct CInfos : Mirren::Containers::IConstVector<VST3ParamAdapterObjects::IConstParamInfo>
    {
        explicit CInfos(CParamInfo* items) : items(items) {}
        [[nodiscard]] int GetCount() const override { return 2; }
        [[nodiscard]] const VST3ParamAdapterObjects::IConstParamInfo&
        GetAt(int index) const override
        {
            return items[index];
        }
        CParamInfo* items;
    } descriptions(infos);
    struct CNoSettings : Mirren::Containers::IConstVector<Mirren::Audio::Plugin::IMIDICCSetting>
    {
        [[nodiscard]] int GetCount() const override { return 0; }
        [[nodiscard]] const Mirren::Audio::Plugin::IMIDICCSetting& GetAt(int) const override
        {
            std::abort();
        }
    } settings;
    CVST3ParamsAdapter adapters(descriptions, settings, 10);
    Testing::CEditRecorder host;
    Testing::CMainThreadNotifier notifier;
    adapters.SetHandlers(&host, &notifier);
    // A whole gesture on the audio thread between two timer ticks, and a lone value on a worker.
    std::thread audio([&] {
        CVST3ParamAdapter& first = adapters.GetAdapter(0);
        first.BeginCapture();
        first.SetValue(0.2);
        first.SetValue(0.4);
        first.EndCapture();
        adapters.GetAdapter(1).SetValue(2.0);
    });
    audio.join();
    EXPECT_TRUE(host.Take().empty());
    EXPECT_GT(notifier.pendingCount.load(), 0);
    EXPECT_EQ(adapters.GetPlainValues().GetAt(0), 0.4);
    // Edits of the plug-in's own: no reading of every value is owed.
    EXPECT_FALSE(adapters.RefreshHost());
    // The lone value is an edit of its own, inside its own gesture.
    const std::vector<std::string> expected = {"begin 10", "perform 10 0.200000", "begin 11",
                                               "perform 11 1.000000", "end 11", "end 10"};
    EXPECT_EQ(host.Take(), expected);
    EXPECT_TRUE(host.AllFrom(std::this_thread::get_id()));
    // Nothing is owed any more.
    EXPECT_FALSE(adapters.RefreshHost());
    EXPECT_TRUE(host.Take().empty());
    // A gesture elsewhere that brought no new value reaches the host not at all.
    std::thread idle(
        [&]
        {
            CVST3ParamAdapter& first = adapters.GetAdapter(0);
            first.BeginCapture();
            first.SetValue(0.4);
            first.EndCapture();
        });
    idle.join();
    EXPECT_FALSE(adapters.RefreshHost());
    EXPECT_TRUE(host.Take().empty());
    // Without a host the flags are only cleared.
    adapters.SetHandlers(nullptr, &notifier);
    std::thread worker([&] { adapters.GetAdapter(0).SetValue(1.0); });
    worker.join();
    EXPECT_FALSE(adapters.RefreshHost());
    adapters.SetHandlers(&host, &notifier);
    EXPECT_FALSE(adapters.RefreshHost());
    EXPECT_TRUE(host.Take().empty());
    adapters.SetHandlers(nullptr, nullptr);
}

} // namespace
} // namespace MirrenExt::VST3Plugin
