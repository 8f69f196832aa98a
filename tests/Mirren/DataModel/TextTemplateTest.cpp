// Parameter text templates: every placeholder, escaped and unmatched braces, the display name
// from metadata, and the changes that the template announces.
#include "Mirren/DataModel/ParamDataToText.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/TypeIds.h"

#include "CaptureProbes.h"
#include "tests/Support/DisplayNameMetadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Corvex::Testing::CDisplayNameMetadata;

// Gain: 1.5 dB within -12..12, default 0, shown by its converter with two decimals.
struct STextTemplateGain
{
    STextTemplateGain()
    {
        CParamInfo& info = param.GetWritableInfo();
        info.SetName("Gain");
        info.SetUnit("dB");
        info.SetComment("Input gain");
        info.SetMin(-12.0);
        info.SetMax(12.0);
        info.SetDefault(0.0);
        info.SetValueToText(new CParamValueToText("%.2f", false, "{value}"), true);
        param.SetValue(1.5);
    }
    CCaptureParam param;
};

[[nodiscard]] std::string FormatText(const CParamDataToText& text, const CCaptureParam& param)
{
    char* formatted = nullptr;
    text.Format(param, &formatted);
    const std::unique_ptr<char[]> owned(formatted);
    return owned == nullptr ? std::string("(null)") : std::string(owned.get());
}

TEST(TextTemplateTest, FillsEveryPlaceholder)
{
    const struct
    {
        const char* textTemplate;
        const char* text;
    } kCases[] = {
        {"{name} {value} {unit}", "Gain 1.5 dB"},
        {"{value}{unit}", "1.5dB"},
        {"{min}/{max}/{default}", "-12.0/12.0/0.0"},
        {"{comment}", "Input gain"},
        {"{name}", "Gain"},
        {"{display_name}", "Gain"},
        {"{text_value}", "1.50"},
        {"{as_string}", "1.50 dB"},
        {"[{as_string}]", "[1.50 dB]"},
        {"", ""},
        {"no placeholder", "no placeholder"},
        // Escaped and unmatched braces, unknown placeholders.
        {"{{value}", "{value}"},
        {"a{{b", "a{b"},
        {"{{", "{"},
        {"{foo} x", "{foo} x"},
        {"{VALUE}", "{VALUE}"},
        {"x {value", "x {value"},
        {"{value} {", "1.5 {"},
        {"}{value}{", "}1.5{"},
        {"{}", "{}"},
        // A token runs from its brace to the first closing one and is not scanned again.
        {"{a{value}", "{a{value}"},
        {"{value}}", "1.5}"},
    };
    const STextTemplateGain gain;
    CParamDataToText text("%.1f", false, nullptr);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.textTemplate);
        text.SetTemplate(c.textTemplate);
        EXPECT_EQ(FormatText(text, gain.param), c.text);
    }
}

TEST(TextTemplateTest, AsStringWithoutUnitHasNoTrailingSpace)
{
    STextTemplateGain gain;
    gain.param.GetWritableInfo().SetUnit(nullptr);
    const CParamDataToText text("%.1f", false, "{as_string}|{unit}|");
    EXPECT_EQ(FormatText(text, gain.param), "1.50||");
}

TEST(TextTemplateTest, DisplayNameComesFromTheMetadataWhenItHasTheEntry)
{
    const struct
    {
        const char* name;
        const char* displayName;
        const char* text;
    } kCases[] = {
        {"entry", "Input Level", "Input Level"},
        {"empty entry", "", ""},
        {"metadata without the entry", nullptr, "Gain"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        STextTemplateGain gain;
        const CDisplayNameMetadata metadata(c.displayName);
        gain.param.GetWritableInfo().SetMetadata(&metadata);
        const CParamDataToText text("%.1f", false, "{display_name}");
        EXPECT_EQ(FormatText(text, gain.param), c.text);
    }
}

TEST(TextTemplateTest, NumberFormatAppliesToEveryNumber)
{
    const STextTemplateGain gain;
    CParamDataToText text("%.3f", false, "{value} {max}");
    EXPECT_EQ(FormatText(text, gain.param), "1.500 12.000");
    text.GetNumberFormat().SetPrintfFormat("%.0f");
    EXPECT_EQ(FormatText(text, gain.param), "2 12");
}

TEST(TextTemplateTest, AnnouncesChangesOfTemplateAndNumberFormat)
{
    CParamDataToText text("%.1f", false, "{value}");
    const Testing::CEventCounter changes(text.GetChangedEvent());

    text.SetTemplate("{value}");
    EXPECT_EQ(changes.GetCount(), 0);
    text.SetTemplate("{name}");
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_STREQ(text.GetTemplate(), "{name}");
    text.GetNumberFormat().SetPrintfFormat("%.2f");
    EXPECT_EQ(changes.GetCount(), 2);
    text.SetTemplate(nullptr);
    EXPECT_STREQ(text.GetTemplate(), "");
    EXPECT_EQ(changes.GetCount(), 3);
}

TEST(TextTemplateTest, NullOutputIsIgnored)
{
    const STextTemplateGain gain;
    const CParamDataToText text("%.1f", false, "{value}");
    text.Format(gain.param, nullptr);
    EXPECT_EQ(FormatText(text, gain.param), "1.5");
}

} // namespace
} // namespace Mirren::DataModel::Objects
