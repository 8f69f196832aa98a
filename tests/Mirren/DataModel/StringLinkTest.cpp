// The parameter text link: a string that follows a parameter's text, its description and its
// template, its gestures, and that comes apart cleanly.
#include "Mirren/DataModel/CaptureParamToStringLink.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;

// Gain: 1.5 dB within -12..12, shown by its converter with two decimals.
struct SGain
{
    SGain()
    {
        CParamInfo& info = param.GetWritableInfo();
        info.SetName("Gain");
        info.SetUnit("dB");
        info.SetMin(-12.0);
        info.SetMax(12.0);
        info.SetValueToText(new CParamValueToText("%.2f", false, "{value}"), true);
        param.SetValue(1.5);
    }
    CCaptureParam param;
};

TEST(StringLinkTest, ALinkWithBothEndsWritesTheTextAtOnce)
{
    SGain gain;
    CCaptureString text("old");
    const CCaptureParamToStringLink link(&gain.param, &text);
    EXPECT_FALSE(link.IsEnabled());
    EXPECT_STREQ(text.GetValue(), "1.50 dB");
}

TEST(StringLinkTest, FollowsTheValueWhileEnabledAndNotPaused)
{
    SGain gain;
    CCaptureString text;
    CCaptureParamToStringLink link(&gain.param, &text);

    gain.param.SetValue(2.0);
    EXPECT_STREQ(text.GetValue(), "1.50 dB");
    link.SetEnabled(true);
    EXPECT_STREQ(text.GetValue(), "2.00 dB");
    gain.param.SetValue(-3.25);
    EXPECT_STREQ(text.GetValue(), "-3.25 dB");

    link.Pause(true);
    gain.param.SetValue(4.0);
    EXPECT_STREQ(text.GetValue(), "-3.25 dB");
    link.Pause(false);
    EXPECT_STREQ(text.GetValue(), "4.00 dB");
}

TEST(StringLinkTest, TemplateAndDescriptionChangesRewriteTheTextAtOnce)
{
    const struct
    {
        const char* name;
        bool isEnabled;
        bool isTriggerOnModifyOnly;
        bool isRewritten;
    } kCases[] = {
        {"enabled", true, false, true},
        {"disabled", false, false, true},
        {"trigger on modify only", true, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SGain gain;
        CCaptureString text;
        CCaptureParamToStringLink link(&gain.param, &text);
        link.SetTriggerOnModifyOnly(c.isTriggerOnModifyOnly);
        link.SetEnabled(c.isEnabled);

        link.GetText().SetTemplate("{name}: {value} {unit}");
        EXPECT_STREQ(text.GetValue(), c.isRewritten ? "Gain: 1.5 dB" : "1.50 dB");
        link.GetText().GetNumberFormat().SetPrintfFormat("%.3f");
        EXPECT_STREQ(text.GetValue(), c.isRewritten ? "Gain: 1.500 dB" : "1.50 dB");
        gain.param.GetWritableInfo().SetUnit("V");
        EXPECT_STREQ(text.GetValue(), c.isRewritten ? "Gain: 1.500 V" : "1.50 dB");
        gain.param.GetWritableInfo().SetName("Level");
        EXPECT_STREQ(text.GetValue(), c.isRewritten ? "Level: 1.500 V" : "1.50 dB");
    }
}

TEST(StringLinkTest, ARealChangeReachesTheTextAlsoWhenTriggeringOnModifyOnly)
{
    SGain gain;
    CCaptureString text;
    CCaptureParamToStringLink link(&gain.param, &text);
    link.SetTriggerOnModifyOnly(true);
    link.SetEnabled(true);
    gain.param.SetValue(3.0);
    EXPECT_STREQ(text.GetValue(), "3.00 dB");
}

TEST(StringLinkTest, ConnectingAnotherSourceFollowsItAlone)
{
    SGain first;
    SGain second;
    second.param.GetWritableInfo().SetUnit("Hz");
    second.param.SetValue(7.0);
    CCaptureString text;
    CCaptureParamToStringLink link(&first.param, &text);
    link.SetEnabled(true);

    link.Connect(&second.param);
    EXPECT_STREQ(text.GetValue(), "7.00 Hz");
    first.param.SetValue(9.0);
    first.param.GetWritableInfo().SetUnit("s");
    EXPECT_STREQ(text.GetValue(), "7.00 Hz");
    second.param.GetWritableInfo().SetUnit("kHz");
    EXPECT_STREQ(text.GetValue(), "7.00 kHz");
}

TEST(StringLinkTest, TargetSetLaterIsWritten)
{
    SGain gain;
    CCaptureString text;
    CCaptureParamToStringLink link(&gain.param);
    link.ConnectTarget(&text);
    // The target is written through the update trigger, which waits for the link to run.
    EXPECT_STREQ(text.GetValue(), "");
    link.SetEnabled(true);
    EXPECT_STREQ(text.GetValue(), "1.50 dB");
}

TEST(StringLinkTest, GesturesOnTheParameterReachTheString)
{
    SGain gain;
    CCaptureString text;
    CCaptureParamToStringLink link(&gain.param, &text);
    link.SetEnabled(true);
    const CEventCounter begins(text.GetBeginCaptureEvent());

    gain.param.BeginCapture();
    EXPECT_TRUE(text.IsCaptured());
    gain.param.EndCapture();
    EXPECT_FALSE(text.IsCaptured());
    EXPECT_EQ(begins.GetCount(), 1);
}

TEST(StringLinkTest, DisconnectStopsEveryUpdate)
{
    SGain gain;
    CCaptureString text;
    CCaptureParamToStringLink link(&gain.param, &text);
    link.SetEnabled(true);
    link.Disconnect();
    EXPECT_TRUE(link.IsEnabled());

    gain.param.SetValue(5.0);
    gain.param.GetWritableInfo().SetUnit("V");
    link.GetText().SetTemplate("{name}");
    EXPECT_STREQ(text.GetValue(), "1.50 dB");
}

TEST(StringLinkTest, DestroyingTheLinkFirstLeavesTheValuesUsable)
{
    SGain gain;
    CCaptureString text;
    {
        CCaptureParamToStringLink link(&gain.param, &text);
        link.SetEnabled(true);
        gain.param.BeginCapture();
    }
    EXPECT_FALSE(text.IsCaptured());
    gain.param.EndCapture();
    gain.param.SetValue(6.0);
    gain.param.GetWritableInfo().SetUnit("V");
    EXPECT_STREQ(text.GetValue(), "1.50 dB");
}

} // namespace
} // namespace Mirren::DataModel::Objects
