// Hosted VST2 parameters over a scripted effect: descriptions and texts with and without the
// vendor display extension, writes, gestures, typed values, the plug-in's encodings and buffers
// filled to their end.
#include "Mirren/Audio/PluginHost/VSTHost/VSTHostParamsAdapter.h"

#include "Mirren/DataModel/ParamPositionMapper.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/PluginHost/HostedParamTexts.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/ScriptedEffect.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Mirren::Audio::Plugin::Testing::CCountingCommand;
using Mirren::Audio::PluginHost::Testing::TakeText;
using Mirren::Audio::PluginHost::Testing::ValueToText;
using Mirren::Audio::VSTHost::CVSTHostParamAdapter;
using Mirren::Audio::VSTHost::CVSTHostParamsAdapter;
using Mirren::Audio::VSTHost::Testing::CScriptedEffect;
using Mirren::Audio::VSTHost::Testing::kExtensionHandled;
using Mirren::Audio::VSTHost::Testing::SScriptedParameter;

// An effect and its collection, connected as the plug-in adapter connects them.
class CHostedEffect
{
public:
    // Runs the hosted parameter collection against a scripted effect instead of a loaded module.
    // The constructor builds the effect, builds the collection over it with the scripted host
    // callback, then attaches the collection to the effect, so that a change announced to the host
    // finds its way back to the parameter. The tests write values, gestures and texts through a
    // parameter and compare what the effect recorded in written and hostCalls with the events and
    // texts that come out. Both lists keep growing through a test, so later checks count the
    // earlier calls too.
    explicit CHostedEffect(std::vector<SScriptedParameter> parameters)
        : effect(std::move(parameters)),
          collection(effect.GetEffect(), &CScriptedEffect::HostCallback)
    {
        effect.Attach(&collection);
    }

    CVSTHostParamAdapter& Param(int index) { return collection.GetParamAdapter(index); }

    // Declared before collection, which is built from this effect and is destroyed before it.
    CScriptedEffect effect;
    CVSTHostParamsAdapter collection;
};

TEST(VSTHostParamsAdapterTest, WithoutTheExtensionValuesArePercentages)
{
    // Each entry gives the name, the label, the text the plug-in displays and the starting value.
    CHostedEffect hosted({{"Drive", "dB", "-6.0", 0.5f}, {"Mix", "", "", 0.5f}});
    ASSERT_EQ(hosted.collection.GetCount(), 2);
    // Both getters lead to the same object, one through its base class.
    EXPECT_EQ(&hosted.collection.GetAt(1), static_cast<Mirren::Audio::VSTHost::HostedParam*>(
                                               &hosted.Param(1)));
    const auto& info = hosted.Param(0).GetInfo();
    EXPECT_STREQ(info.GetName(), "Drive");
    // The label dB is not used as the unit: without the extension the plug-in can only display its
    // current value, so texts for other values are percentages.
    EXPECT_STREQ(info.GetUnit(), "%");
    EXPECT_EQ(info.GetType(), Mirren::DataModel::Objects::kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 1.0);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(0.25), 0.25);
    EXPECT_DOUBLE_EQ(hosted.Param(0).GetValue(), 0.5);

    const struct
    {
        double value;
        // Shown without decimals: 0.333 is 33.3 percent and becomes 33.
        const char* text;
    } kShown[] = {{0.5, "50"}, {0.0, "0"}, {1.0, "100"}, {0.333, "33"}};
    for (const auto& c : kShown)
        EXPECT_EQ(ValueToText(hosted.Param(0), c.value), c.text) << c.value;

    const struct
    {
        const char* text;
        bool isRead;
        // Reading a text does not limit it, so -10 gives -0.1. The limit to the range comes later,
        // in SetValueFromText, as the typed values test shows.
        double value;
    } kTyped[] = {{"25", true, 0.25}, {"100", true, 1.0}, {"-10", true, -0.1}, {"loud", false, 0}};
    for (const auto& c : kTyped)
    {
        SCOPED_TRACE(c.text);
        double value = -1.0;
        EXPECT_EQ(info.GetValueToText()->TextToValue(c.text, &value), c.isRead);
        if (c.isRead)
        {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }

    // The plug-in's own display with its label, or the percentage when it shows nothing.
    EXPECT_EQ(TakeText(hosted.Param(0).GetValueAsText()), "-6.0 dB");
    EXPECT_EQ(TakeText(hosted.Param(1).GetValueAsText()), "50");
}

TEST(VSTHostParamsAdapterTest, WithTheExtensionThePluginsTextsAreUsed)
{
    // Answers of 0xBEEF and above count as handled; a plug-in that answers less keeps percentages.
    CHostedEffect hosted({{"Gain", "dB", "", 0.3f, kExtensionHandled},
                          {"Tone", "Hz", "", 0.3f, kExtensionHandled + 1},
                          {"Width", "deg", "", 0.3f, 1}});
    // Switched on after the collection was built; the descriptions read below already follow it.
    hosted.collection.SetDisplayExtension(true);
    const struct
    {
        int index;
        const char* unit;
        const char* shown;
        const char* typed;
        double read;
    } kCases[] = {
        {0, "dB", "3.00 dB", "4 dB", 0.4},
        {1, "Hz", "3.00 dB", "5", 0.5},
        {2, "%", "30", "25", 0.25},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.index);
        const auto& info = hosted.Param(c.index).GetInfo();
        EXPECT_STREQ(info.GetUnit(), c.unit);
        EXPECT_EQ(ValueToText(hosted.Param(c.index), 0.3), c.shown);
        double value = -1.0;
        EXPECT_TRUE(info.GetValueToText()->TextToValue(c.typed, &value));
        EXPECT_NEAR(value, c.read, 1e-9);
    }
    // Once the plug-in reads texts itself, percentages are no fallback: what it cannot read
    // ("" written back) is no value.
    hosted.effect.GetParameters()[0].extensionAnswer = 0;
    double value = -1.0;
    // As a percentage 25 would be read as 0.25, so false proves that the fallback was not taken.
    EXPECT_FALSE(hosted.Param(0).GetInfo().GetValueToText()->TextToValue("25", &value));
}

TEST(VSTHostParamsAdapterTest, AnUnchangedValueSendsAndNotifiesNothing)
{
    CHostedEffect hosted({{"Drive", "", "", 0.25f}});
    CCountingCommand changed;
    hosted.Param(0).GetValueChangedEvent().AddListener(changed);

    // Equal to the starting value, and 0.25 is exact in a float, so the write stops before it
    // reaches the plug-in.
    hosted.Param(0).SetValue(0.25);
    EXPECT_TRUE(hosted.effect.written.empty());
    EXPECT_TRUE(hosted.effect.hostCalls.empty());
    EXPECT_EQ(changed.Take(), 0);

    // A change reaches the plug-in, then comes back through the host callback once.
    hosted.Param(0).SetValue(0.75);
    ASSERT_EQ(hosted.effect.written.size(), 1u);
    EXPECT_EQ(hosted.effect.written[0].option, 0.75f);
    ASSERT_EQ(hosted.effect.hostCalls.size(), 1u);
    EXPECT_EQ(hosted.effect.hostCalls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(hosted.effect.hostCalls[0].option, 0.75f);
    // The one event comes from the automate call. If SetValue notified by itself as well, this
    // would be 2.
    EXPECT_EQ(changed.Take(), 1);
    EXPECT_DOUBLE_EQ(hosted.Param(0).GetValue(), 0.75);

    // The silent write tells nobody.
    hosted.Param(0).SetParameterSilently(0.5);
    // Still the one call from the write of 0.75. Take has cleared its count as well, so 0 below
    // means no new event.
    EXPECT_EQ(hosted.effect.hostCalls.size(), 1u);
    EXPECT_EQ(changed.Take(), 0);
    hosted.Param(0).GetValueChangedEvent().RemoveListener(changed);
}

TEST(VSTHostParamsAdapterTest, GesturesAreAnnouncedOnce)
{
    CHostedEffect hosted({{"Drive", "", "", 0.0f}});
    CVSTHostParamAdapter& param = hosted.Param(0);
    CCountingCommand began;
    CCountingCommand ended;
    param.GetBeginCaptureEvent().AddListener(began);
    param.GetEndCaptureEvent().AddListener(ended);

    // An end without a begin is dropped, so the host never sees an unpaired gesture.
    param.EndCapture();
    EXPECT_TRUE(hosted.effect.hostCalls.empty());
    param.BeginCapture();
    // The second begin finds the flag set and does nothing, as does the second end below: four
    // calls make one pair.
    param.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    param.EndCapture();
    param.EndCapture();
    EXPECT_FALSE(param.IsCaptured());

    ASSERT_EQ(hosted.effect.hostCalls.size(), 2u);
    EXPECT_EQ(hosted.effect.hostCalls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(hosted.effect.hostCalls[1].opcode, audioMasterEndEdit);
    EXPECT_EQ(began.Take(), 1);
    EXPECT_EQ(ended.Take(), 1);

    // A gesture of the plug-in's editor sets the flag the same way.
    param.NotifyBeginEdit();
    EXPECT_TRUE(param.IsCaptured());
    param.BeginCapture();
    EXPECT_EQ(hosted.effect.hostCalls.size(), 2u);
    param.GetBeginCaptureEvent().RemoveListener(began);
    param.GetEndCaptureEvent().RemoveListener(ended);
}

TEST(VSTHostParamsAdapterTest, TypedValues)
{
    // The plug-in is offered the text first. If it answers non-zero it has set its own value, here
    // 0.7, and the host writes nothing. Otherwise the text is read as a percentage and limited:
    // 150 becomes 1.5 and then 1.0, -20 becomes -0.2 and then 0.0.
    const struct
    {
        const char* text;
        intptr_t pluginAnswer;
        float expected;
        bool isWrittenByHost;
    } kCases[] = {
        {"Bright", 1, 0.7f, false},  // the plug-in reads its own text and sets itself
        {"40", 0, 0.4f, true},
        {"150", 0, 1.0f, true},      // limited to the range
        {"-20", 0, 0.0f, true},
        {"loud", 0, 0.2f, false},    // no number: nothing changes
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        SScriptedParameter parameter{"Tone", "", "", 0.2f};
        parameter.stringAnswer = c.pluginAnswer;
        parameter.stringValue = 0.7f;
        // A new effect for each row, so that every text starts from 0.2 and no earlier write is
        // left in the list.
        CHostedEffect hosted({parameter});
        hosted.Param(0).SetValueFromText(c.text);
        EXPECT_FLOAT_EQ(static_cast<float>(hosted.Param(0).GetValue()), c.expected);
        // Only writes by the host are recorded here; a value the plug-in set from its own text is
        // not among them.
        EXPECT_EQ(hosted.effect.written.empty(), !c.isWrittenByHost);
    }
}

TEST(VSTHostParamsAdapterTest, PluginTextsBecomeUTF8)
{
    // A text is taken as UTF-8 only if all of it is valid. Otherwise each byte goes through the
    // code page: E9 is U+00E9, in UTF-8 C3 A9. A lone C3 at the end lacks its second byte, so it
    // becomes U+00C3, written C3 83.
    const struct
    {
        const char* written;
        const char* read;
    } kCases[] = {
        {"Gain", "Gain"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},            // valid UTF-8 stays
        {"Caf\xE9", "Caf\xC3\xA9"},                // Windows-1252 e acute
        {"\x80 Level", "\xE2\x82\xAC Level"},      // Windows-1252 euro sign
        {"A\x81", "A\xC2\x81"},                    // undefined in the code page: its C1 control
        {"Ratio \xC3", "Ratio \xC3\x83"},          // cut UTF-8 is read in the code page
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.read);
        // The same bytes serve as name and label, so one row checks both paths.
        CHostedEffect hosted({{c.written, c.written, "1", 0.0f}});
        EXPECT_STREQ(hosted.Param(0).GetInfo().GetName(), c.read);
        // The label reaches the value text cleaned.
        EXPECT_EQ(TakeText(hosted.Param(0).GetValueAsText()), std::string("1 ") + c.read);
    }
}

TEST(VSTHostParamsAdapterTest, BuffersFilledToTheEndAreReadWithinThem)
{
    // Long enough to leave no room for a terminator in a buffer of 256, so reading up to a zero
    // byte would run past the end.
    const std::string full(256, 'N');
    SScriptedParameter parameter{full, full, full, 0.0f, kExtensionHandled};
    parameter.extensionText = full;
    CHostedEffect hosted({parameter});
    EXPECT_EQ(std::string(hosted.Param(0).GetInfo().GetName()), std::string(255, 'N'));
    // The limits differ: the displayed text keeps all 256 characters, while name, label and
    // extension text are cut to 255.
    EXPECT_EQ(TakeText(hosted.Param(0).GetValueAsText()),
              std::string(256, 'N') + " " + std::string(255, 'N'));
    // Unit and value text now come from the extension and have to obey the same limit of 255.
    hosted.collection.SetDisplayExtension(true);
    EXPECT_EQ(std::string(hosted.Param(0).GetInfo().GetUnit()), std::string(255, 'N'));
    EXPECT_EQ(ValueToText(hosted.Param(0), 0.5), std::string(255, 'N'));
}

TEST(VSTHostParamsAdapterTest, WithoutAnEffectNothingIsCalled)
{
    CVSTHostParamsAdapter empty(nullptr, &CScriptedEffect::HostCallback);
    EXPECT_EQ(empty.GetCount(), 0);
    // A parameter that belongs to no effect: writes and gestures are ignored, and its value stays
    // 0 after SetValue(0.5).
    CVSTHostParamAdapter unset;
    unset.SetValue(0.5);
    unset.BeginCapture();
    EXPECT_EQ(unset.GetValue(), 0.0);
    EXPECT_EQ(ValueToText(unset, 0.5), "");
    double value = 0.0;
    // Reading a percentage needs no plug-in, so 50 still gives 0.5, although showing a value
    // yields an empty text.
    EXPECT_TRUE(unset.GetInfo().GetValueToText()->TextToValue("50", &value));
    EXPECT_DOUBLE_EQ(value, 0.5);
}

} // namespace
