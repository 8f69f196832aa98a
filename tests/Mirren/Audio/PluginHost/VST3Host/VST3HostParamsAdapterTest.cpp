// Hosted VST3 parameters over a controller double: which parameters are shown, the plug-in's
// edits, types, ranges and texts through the controller, refused records and detachment.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"

#include "Mirren/DataModel/ParamPositionMapper.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/PluginHost/HostedParamTexts.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/ControllerDouble.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Mirren::Audio::Plugin::Testing::CCountingCommand;
using Mirren::Audio::PluginHost::Testing::TakeText;
using Mirren::Audio::PluginHost::Testing::ValueToText;
using Mirren::Audio::VST3Host::CVST3HostParamAdapter;
using Mirren::Audio::VST3Host::CVST3HostParamsAdapter;
using Mirren::Audio::VST3Host::Testing::CControllerDouble;
using Mirren::Audio::VST3Host::Testing::SControllerParameter;
using Steinberg::Vst::ParameterInfo;

constexpr int32_t kAutomatable = ParameterInfo::kCanAutomate;

// Ten parameters with ids 100, 101, ...; only those of indexes 2 and 5 are automatable.
std::vector<SControllerParameter> TenParameters()
{
    std::vector<SControllerParameter> parameters(10);
    for (int index = 0; index < 10; ++index)
    {
        parameters[index].id = 100 + index;
        parameters[index].flags = (index == 2 || index == 5) ? kAutomatable : 0;
        // Each parameter gets its own value, so a mix-up of indexes shows up in the value read.
        parameters[index].normalized = 0.1 * index;
    }
    return parameters;
}

TEST(VST3HostParamsAdapterTest, ShowsParametersUpToTheLastAutomatableOne)
{
    CControllerDouble controller(TenParameters());
    CVST3HostParamsAdapter collection(&controller);
    // The last automatable index is 5, so indexes 0 to 5 are shown, the non-automatable ones among
    // them included; that keeps shown indexes equal to the controller's.
    EXPECT_EQ(collection.GetCount(), 6);
    // Counts the controller's whole list, hidden parameters included.
    EXPECT_EQ(collection.GetParameterCount(), 10);
    EXPECT_EQ(collection.FindAutomatableIndex(102), 2);
    // Id 104 exists at index 4 but is not automatable, so this search refuses it while
    // FindParameterIndex below finds it.
    EXPECT_EQ(collection.FindAutomatableIndex(104), -1);
    EXPECT_EQ(collection.FindParameterIndex(104), 4);
    EXPECT_EQ(collection.FindParameterIndex(999), -1);
    // Ids and normalized values are answered by controller index, also for 7 and 9, which lie past
    // the six shown parameters.
    EXPECT_EQ(collection.GetParameterID(9), 109);
    EXPECT_DOUBLE_EQ(collection.GetNormalizedValue(7), 0.7);
    // The collection holds one reference until it detaches.
    EXPECT_EQ(controller.GetReferenceCount(), 2);
    collection.Detach();
    EXPECT_EQ(controller.GetReferenceCount(), 1);
    // A second Detach must not release again: the count stays at 1, the reference the test's own
    // object started with.
    collection.Detach();
    EXPECT_EQ(controller.GetReferenceCount(), 1);
}

TEST(VST3HostParamsAdapterTest, OnlyAutomatableEditsOfThePluginAreNotified)
{
    CControllerDouble controller(TenParameters());
    CVST3HostParamsAdapter collection(&controller);
    const struct
    {
        Steinberg::Vst::ParamID id;
        int index;
        // Id 104 takes the new value but raises no event, because it is not automatable; 105 and
        // 102 raise one each.
        int notifications;
    } kCases[] = {{104, 4, 0}, {105, 5, 1}, {102, 2, 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        CCountingCommand changed;
        collection.GetParamAdapter(c.index).GetValueChangedEvent().AddListener(changed);
        // 0.42 differs from the starting values 0.4, 0.5 and 0.2, so each edit is a real change.
        collection.SetValueFromPlugin(c.id, 0.42);
        EXPECT_DOUBLE_EQ(collection.GetNormalizedValue(c.index), 0.42);
        EXPECT_EQ(changed.Take(), c.notifications);
        collection.GetParamAdapter(c.index).GetValueChangedEvent().RemoveListener(changed);
    }
    // An id the controller never named changes nothing.
    collection.SetValueFromPlugin(999, 0.5);
}

TEST(VST3HostParamsAdapterTest, StepCountsGiveTheType)
{
    const struct
    {
        // The number of steps between the ends of the range: 1 gives a boolean, more than one an
        // integer, 0 a continuous value.
        int32_t stepCount;
        Mirren::DataModel::Objects::ParamType type;
        // The text for 0.75. The integer case shows rounding, as cutting off the fraction would
        // give "0".
        const char* fallbackText;
    } kCases[] = {
        {1, Mirren::DataModel::Objects::kParamTypeBoolean, "1"},
        {4, Mirren::DataModel::Objects::kParamTypeInteger, "1"},
        {0, Mirren::DataModel::Objects::kParamTypeReal, "0.75"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.stepCount);
        SControllerParameter parameter;
        parameter.id = 7;
        parameter.stepCount = c.stepCount;
        parameter.flags = kAutomatable;
        // Makes the controller refuse to give a text, which forces the adapter's own formatting.
        parameter.isTextRefused = true;
        CControllerDouble controller({parameter});
        CVST3HostParamsAdapter collection(&controller);
        EXPECT_EQ(collection.GetParamAdapter(0).GetInfo().GetType(), c.type);
        // Without the controller's text the value is formatted by its type.
        EXPECT_EQ(ValueToText(collection.GetParamAdapter(0), 0.75), c.fallbackText);
    }
}

TEST(VST3HostParamsAdapterTest, RangesAndTextsGoThroughTheController)
{
    // The range spans 20000, so plain = 20 + normalized * 20000. The default 0.5 becomes 10020 and
    // the current value 0.25 becomes 5020, as checked below.
    SControllerParameter frequency{200, 0, kAutomatable, u"Frequency", u"Hz", 20.0, 20020.0, 0.5,
                                   0.25};
    CControllerDouble controller({frequency});
    CVST3HostParamsAdapter collection(&controller);
    CVST3HostParamAdapter& param = collection.GetParamAdapter(0);
    const auto& info = param.GetInfo();
    EXPECT_STREQ(info.GetName(), "Frequency");
    EXPECT_STREQ(info.GetComment(), "Frequency");
    EXPECT_STREQ(info.GetUnit(), "Hz");
    EXPECT_DOUBLE_EQ(info.GetMin(), 20.0);
    EXPECT_DOUBLE_EQ(info.GetMax(), 20020.0);
    EXPECT_DOUBLE_EQ(info.GetDefault(), 10020.0);
    EXPECT_DOUBLE_EQ(param.GetValue(), 5020.0);
    // The mapper works between plain values and positions from 0 to 1: (10020 - 20) / 20000 = 0.5,
    // and back, 20 + 0.75 * 20000 = 15020.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(10020.0), 0.5);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.75), 15020.0);

    EXPECT_EQ(ValueToText(param, 1000.0), "1000.0 Hz");
    EXPECT_EQ(TakeText(param.GetValueAsText()), "5020.0 Hz Hz");
    double value = 0.0;
    // The parsed result is a plain value, not a normalized one, and the text needs no unit.
    ASSERT_TRUE(info.GetValueToText()->TextToValue("440", &value));
    EXPECT_DOUBLE_EQ(value, 440.0);
    EXPECT_FALSE(info.GetValueToText()->TextToValue("high", &value));

    // Typed values are limited to the range before they are written.
    param.SetValueFromText("30000");
    const auto writes = controller.TakeWrites();
    ASSERT_EQ(writes.size(), 1u);
    // 30000 is cut to the maximum 20020, which is 1.0 normalized.
    EXPECT_DOUBLE_EQ(writes[0].normalized, 1.0);
    // Text that cannot be parsed leaves the parameter as it was, so no write follows.
    param.SetValueFromText("high");
    EXPECT_TRUE(controller.TakeWrites().empty());
}

TEST(VST3HostParamsAdapterTest, ARefusedRecordLeavesNoId)
{
    std::vector<SControllerParameter> parameters = TenParameters();
    // One refused record lies among the shown parameters and one past them, so both places are
    // covered.
    parameters[3].isInfoRefused = true;
    parameters[9].isInfoRefused = true;
    CControllerDouble controller(parameters);
    CVST3HostParamsAdapter collection(&controller);
    // A refused record keeps its place in the list with -1 as its id, so the indexes after it do
    // not shift.
    EXPECT_EQ(collection.GetParameterID(3), -1);
    EXPECT_EQ(collection.FindParameterIndex(103), -1);
    // Without an id there is nothing to ask the controller for, so the answer is 0.0 although the
    // double holds 0.3 for id 103.
    EXPECT_DOUBLE_EQ(collection.GetNormalizedValue(3), 0.0);
    // Still shown, lying before the last automatable parameter; it reaches no other parameter.
    EXPECT_EQ(collection.GetCount(), 6);
    CVST3HostParamAdapter& refused = collection.GetParamAdapter(3);
    EXPECT_EQ(refused.GetParameterID(), Steinberg::Vst::kNoParamId);
    refused.SetValue(0.9);
    // Passes with no write at all as well as with writes that carry kNoParamId; what matters is
    // that no real id is used.
    for (const auto& write : controller.TakeWrites())
        EXPECT_EQ(write.id, Steinberg::Vst::kNoParamId);
    // Reads every parameter straight from the controller to show that 0.9 landed nowhere, not even
    // on id 103.
    for (int index = 0; index < 10; ++index)
        EXPECT_DOUBLE_EQ(controller.getParamNormalized(100 + index), index == 3 ? 0.3 : 0.1 * index);
}

TEST(VST3HostParamsAdapterTest, WritesOnTheMainThreadReachTheControllerAndNotifyOnce)
{
    CControllerDouble controller(TenParameters());
    CVST3HostParamsAdapter collection(&controller);
    // Index 5 is automatable and starts at 0.1 * 5 = 0.5. No notifier is set in this test, and the
    // writes go straight to the controller.
    CVST3HostParamAdapter& param = collection.GetParamAdapter(5);
    CCountingCommand changed;
    param.GetValueChangedEvent().AddListener(changed);

    // The controller already holds 0.5: nothing is written or notified.
    param.SetValue(0.5);
    EXPECT_TRUE(controller.TakeWrites().empty());
    EXPECT_EQ(changed.Take(), 0);

    // A plug-in that answers the write with performEdit of the same id is heard once.
    controller.EchoEditsTo(&collection);
    param.SetValue(0.8);
    const auto writes = controller.TakeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_DOUBLE_EQ(writes[0].normalized, 0.8);
    EXPECT_DOUBLE_EQ(collection.GetNormalizedValue(5), 0.8);
    // The echo comes back for a value listeners are already told of, so it must not add a second
    // notification.
    EXPECT_EQ(changed.Take(), 1);

    // The silent write reaches the controller without the equality test or a notification.
    controller.EchoEditsTo(nullptr);
    // The controller already holds 0.8, yet the write goes through. SetValue with the same value
    // would have stopped at the equality test.
    param.SetParameterValue(0.8);
    EXPECT_EQ(controller.TakeWrites().size(), 1u);
    EXPECT_EQ(changed.Take(), 0);
    param.GetValueChangedEvent().RemoveListener(changed);
}

TEST(VST3HostParamsAdapterTest, GesturesStayOnTheFrameworksSide)
{
    CControllerDouble controller(TenParameters());
    CVST3HostParamsAdapter collection(&controller);
    CVST3HostParamAdapter& param = collection.GetParamAdapter(2);
    CCountingCommand began;
    CCountingCommand ended;
    param.GetBeginCaptureEvent().AddListener(began);
    param.GetEndCaptureEvent().AddListener(ended);
    // Ending with no gesture open is ignored. The whole run of end, begin, begin, end, end
    // therefore raises one begin and one end event.
    param.EndCapture();
    param.BeginCapture();
    param.BeginCapture();
    // The second begin does not nest: a single EndCapture closes the gesture.
    EXPECT_TRUE(param.IsCaptured());
    param.EndCapture();
    param.EndCapture();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(began.Take(), 1);
    EXPECT_EQ(ended.Take(), 1);
    // The gesture is kept in the adapter and its events; it causes no parameter write.
    EXPECT_TRUE(controller.TakeWrites().empty());
    param.GetBeginCaptureEvent().RemoveListener(began);
    param.GetEndCaptureEvent().RemoveListener(ended);
}

TEST(VST3HostParamsAdapterTest, AfterDetachNothingReachesTheController)
{
    SControllerParameter gain{1, 0, kAutomatable, u"Gain", u"dB", -60.0, 0.0, 1.0, 0.5};
    CControllerDouble controller({gain});
    CVST3HostParamsAdapter collection(&controller);
    // Taken before Detach and used after it, so the adapters have to outlive the link to the
    // controller.
    CVST3HostParamAdapter& param = collection.GetParamAdapter(0);
    collection.Detach();
    // The controller still holds 0.5, which is -60 + 0.5 * 60 = -30 dB; a detached adapter answers
    // 0.0 instead of asking for it.
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(param.GetInfo().GetMax(), 0.0);
    // While attached, -6 would map to (-6 + 60) / 60 = 0.9.
    EXPECT_EQ(param.GetInfo().GetPositionMapper()->ValueToPosition(-6.0), 0.0);
    param.SetValue(-6.0);
    param.SetParameterValue(-6.0);
    // The two writes above must not have been kept for later either, so publishing finds nothing
    // to send.
    collection.PublishPendingValues();
    EXPECT_TRUE(controller.TakeWrites().empty());
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(1), 0.5);
    // Detached, there is no text at all, not even the one formatted by type.
    EXPECT_EQ(ValueToText(param, -6.0), "");
    double value = 0.0;
    EXPECT_FALSE(param.GetInfo().GetValueToText()->TextToValue("-6", &value));

    // A null controller is accepted and gives an empty collection.
    CVST3HostParamsAdapter empty(nullptr);
    EXPECT_EQ(empty.GetCount(), 0);
}

} // namespace
