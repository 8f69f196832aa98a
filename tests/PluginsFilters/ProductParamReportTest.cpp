// The product's parameters as a VST3 host reads them: every input and output reports its title,
// unit, steps, default, conversions and texts exactly as an adapter over its own copy of the
// description reports them, although the instance's adapters share the descriptions of its core.
// Every title the host lists has single spaces between its words, and says what the parameter
// belongs to.
#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/System/UTF8.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamAdapter.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/PluginsFilters/ProductPlugWithoutEditor.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace PluginsFilters
{
namespace
{
namespace Objects = Mirren::DataModel::Objects;
using MirrenExt::VST3Plugin::CVST3ParamAdapter;
using Steinberg::kResultOk;

std::u16string Text(const Steinberg::Vst::String128 text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The host's positions at which each parameter is converted and shown.
constexpr double kNormalizedPoints[] = {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0};

// One product instance made as the module makes it, without editor.
class ProductParamReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        plug = Testing::CreateProductPlugWithoutEditor();
        ASSERT_NE(plug, nullptr);
    }
    void TearDown() override
    {
        if (plug == nullptr)
            return;
        plug->terminate();
        plug->release();
    }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    MirrenExt::VST3Plugin::CVST3Plug* plug = nullptr;
};

// The host's steps of a description: one for the two-state types, one per whole value between
// the ends of an integer range, none (continuous) otherwise.
int32_t ExpectedSteps(const Objects::IConstParamInfo& description)
{
    switch (description.GetType())
    {
    case Objects::kParamTypeBoolean:
    case Objects::kParamTypeTrigger: return 1;
    case Objects::kParamTypeInteger:
        return static_cast<int32_t>(description.GetMax() - description.GetMin());
    default: return 0;
    }
}

// Compares what the controller reports for parameter id against reference, an adapter over a
// copy of the same description with the same setting.
void ExpectReportedAs(MirrenExt::VST3Plugin::CVST3Controller& controller, int32_t id,
                      const Objects::CParamInfo& copy, const CVST3ParamAdapter& reference)
{
    const auto paramId = static_cast<Steinberg::Vst::ParamID>(id);
    Steinberg::Vst::ParameterInfo info{};
    ASSERT_EQ(controller.getParameterInfo(id, info), kResultOk);
    EXPECT_EQ(info.id, paramId);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, reference.GetDefaultNormalized());
    EXPECT_EQ(Mirren::System::UTF16ToUTF8(Text(info.units)), copy.GetUnit());
    EXPECT_NE(Mirren::System::UTF16ToUTF8(Text(info.shortTitle)), "");
    EXPECT_EQ(info.stepCount, ExpectedSteps(copy));
    for (const double normalized : kNormalizedPoints)
    {
        SCOPED_TRACE(normalized);
        const double plain = reference.ToPlain(normalized);
        EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(paramId, normalized), plain);
        EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(paramId, plain),
                         reference.ToNormalized(plain));
        const std::unique_ptr<char[]> expected(Objects::ValueToTextWithoutUnit(copy, plain));
        Steinberg::Vst::String128 shown{};
        ASSERT_EQ(controller.getParamStringByValue(paramId, normalized, shown), kResultOk);
        EXPECT_EQ(Mirren::System::UTF16ToUTF8(Text(shown)), expected.get());
        // The shown text read back gives what the copy's converter reads from it.
        double readPlain = 0.0;
        const Objects::IParamValueToText* converter = copy.GetValueToText();
        const bool isReadable =
            converter != nullptr && converter->TextToValue(expected.get(), &readPlain);
        Steinberg::Vst::ParamValue read = -1.0;
        EXPECT_EQ(controller.getParamValueByString(paramId, shown, read) == kResultOk,
                  isReadable);
        if (isReadable)
        {
            EXPECT_DOUBLE_EQ(read, reference.ToNormalized(readPlain));
        }
    }
}

TEST_F(ProductParamReportTest, EveryParameterReportsAsOverItsOwnCopy)
{
    auto& controller = plug->GetController();
    const auto& inputs = plug->GetInputParamsInfo();
    const auto& outputs = plug->GetOutputParamsInfo();
    const auto& midi = plug->GetMIDIController();
    ASSERT_GT(inputs.GetCount(), 1);
    ASSERT_GT(outputs.GetCount(), 0);
    for (int32_t id = 0; id < inputs.GetCount() + outputs.GetCount(); ++id)
    {
        const bool isOutput = id >= inputs.GetCount();
        const int index = isOutput ? id - inputs.GetCount() : id;
        const Objects::IConstParamInfo& description =
            isOutput ? outputs.GetAt(index) : inputs.GetAt(index);
        SCOPED_TRACE(std::to_string(id) + " " + description.GetName());
        const auto& settings = isOutput ? midi.GetOutputSettings() : midi.GetInputSettings();
        Mirren::Audio::Plugin::CMIDICCSetting linear;
        linear.SetCurve(Mirren::DataModel::kResponseCurveLinear);
        linear.SetMin(description.GetMin());
        linear.SetMax(description.GetMax());
        const Mirren::Audio::Plugin::IMIDICCSetting& setting =
            index < settings.GetCount() ? settings.GetAt(index) : linear;
        const Objects::CParamInfo copy(description);
        const CVST3ParamAdapter reference(id, copy, setting, isOutput);
        const CVST3ParamAdapter* adapter =
            isOutput ? &controller.GetOutputAdapters().GetAdapter(index)
                     : &controller.GetInputAdapters().GetAdapter(index);
        // The adapter holds no copy of its own: it shows the core's description itself.
        EXPECT_EQ(&adapter->GetInfo(), &description);
        EXPECT_STREQ(adapter->GetInfo().GetName(), copy.GetName());
        EXPECT_STREQ(adapter->GetInfo().GetUnit(), copy.GetUnit());
        EXPECT_EQ(adapter->GetInfo().GetType(), copy.GetType());
        EXPECT_EQ(adapter->GetInfo().GetMin(), copy.GetMin());
        EXPECT_EQ(adapter->GetInfo().GetMax(), copy.GetMax());
        EXPECT_EQ(adapter->GetInfo().GetDefault(), copy.GetDefault());
        EXPECT_EQ(adapter->GetValue(), reference.GetValue());
        const std::unique_ptr<const char[]> text(adapter->GetValueAsText());
        const std::unique_ptr<const char[]> expectedText(reference.GetValueAsText());
        EXPECT_STREQ(text.get(), expectedText.get());
        ExpectReportedAs(controller, id, copy, reference);
    }
}

// Every title and short title the host lists (automation lanes, generic editors) reads as words
// with single spaces between them: no space before, after, or twice.
TEST_F(ProductParamReportTest, EveryTitleTheHostListsHasSingleSpacesBetweenWords)
{
    auto& controller = plug->GetController();
    const int32_t count = controller.getParameterCount();
    ASSERT_GT(count, 0);
    for (int32_t index = 0; index < count; ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(controller.getParameterInfo(index, info), kResultOk);
        for (const auto* const text : {info.title, info.shortTitle})
        {
            const std::string title = Mirren::System::UTF16ToUTF8(Text(text));
            SCOPED_TRACE(std::to_string(index) + " |" + title + "|");
            ASSERT_FALSE(title.empty());
            EXPECT_NE(title.front(), ' ');
            EXPECT_NE(title.back(), ' ');
            EXPECT_EQ(title.find("  "), std::string::npos);
        }
    }
}

// The titles of the automation list say what each parameter belongs to (a host keeps automation
// by id, so titles may change): the master's own controls are the master's, a strip's input
// channels name their side, the aux's switch is the aux output's and the macros are the MACROS
// page's, each automatable title is one parameter's alone, and the places kept only for the
// stored forms are neither listed nor automatable.
TEST_F(ProductParamReportTest, TheAutomationListSaysWhatEachParameterBelongsTo)
{
    using Steinberg::Vst::ParameterInfo;
    auto& controller = plug->GetController();
    std::map<std::string, Steinberg::int32> flagsByTitle;
    std::set<std::string> repeated;
    const int32_t count = controller.getParameterCount();
    for (int32_t index = 0; index < count; ++index)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ(controller.getParameterInfo(index, info), kResultOk);
        const std::string title = Mirren::System::UTF16ToUTF8(Text(info.title));
        if ((info.flags & ParameterInfo::kCanAutomate) != 0 && flagsByTitle.count(title) != 0)
            repeated.insert(title);
        flagsByTitle.emplace(title, info.flags);
    }
    EXPECT_TRUE(repeated.empty()) << *repeated.begin();

    const struct
    {
        const char* title;
        bool isListed;
    } cases[] = {
        {"Master Mute", true},
        {"Master Limiter", true},
        {"Master Spread", true},
        {"Master Gain", true},
        {"Aux Mute", true},
        {"Aux Limiter", true},
        {"Aux Output", true},
        {"Macro 01", true},
        {"Macro 40", true},
        {"IN1 Left Input", true},
        {"IN1 Right Input", true},
        {"IN8 Right Input", true},
        {"B1 UPnP Redirect", true},
        {"B7 UPnP Redirect", true},
        {"IN1 Mute", true},
        {"Mute", false},
        {"Limiter", false},
        {"Spread", false},
        {"IN1 Input 0", false},
        {"IN1 Input 1", false},
        {"B1 uPnP Redirect", false},
        {"Aux", false},
        {"Control 01", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        const auto found = flagsByTitle.find(c.title);
        ASSERT_EQ(found != flagsByTitle.end(), c.isListed);
        if (c.isListed)
        {
            EXPECT_EQ(found->second, ParameterInfo::kCanAutomate);
        }
    }
    for (const char* reserved :
         {"IN1 Reserved", "IN8 Reserved", "Self Reserved", "B1 Reserved1", "B7 Reserved1"})
    {
        SCOPED_TRACE(reserved);
        const auto found = flagsByTitle.find(reserved);
        ASSERT_NE(found, flagsByTitle.end());
        EXPECT_EQ(found->second, ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden);
    }
}

} // namespace
} // namespace PluginsFilters
