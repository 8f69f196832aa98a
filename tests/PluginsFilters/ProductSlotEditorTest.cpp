// The editor of a built-in effect in a slot of the product, through the default skin on the
// headless desktop: the slot's "E" opens a window with the generic editor that the product's data
// folder ships, which shows the effect's parameters as knobs with their names and values; turning
// a knob moves the effect's parameter. Every built-in effect gets that editor.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include "tests/Support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace PluginsFilters
{
namespace
{

using Testing::CDefaultSkinEditor;
using Mirren::DataModel::Objects::IDynamicPropertyValue;

// Echo, among the built-in effects the product carries.
constexpr const char* kSlotEditorEchoId = "{6D7CEC42-D610-4006-AAF3-71E446A82022}";
// The class ids of the built-in effects the product carries.
constexpr const char* kBuiltInEffects[] = {
    "{CB42E04B-F771-4880-82AC-57A284CDB8D0}", // Chorus
    "{5ADB5561-B9AA-473B-BA5B-4D300F352D35}", // Flanger
    "{0B946F98-05E6-4973-A308-4A55BD64BEAB}", // Tremolo
    "{F2B5C669-0630-438B-A6EF-2CB3BDE255C7}", // Sweep Filter
    "{1E26DE21-7494-4F09-A628-201B44DA3FBA}", // Phaser
    "{2ADC821C-AC0E-4534-946D-05A87B6AAAF6}", // Rotator
    "{EB4EC801-CB38-42DA-A28C-C38656960246}", // LP Filter
    "{B33F47AE-1E7E-4CAF-A4C2-1ACED596164D}", // HP Filter
    "{C1BAF8FC-F5CF-4217-BD04-32B802E7CE95}", // BP Filter
    "{6810EFEE-7C1D-4EAF-80AF-FBA785990C51}", // Filter
    "{6E3607C8-3026-4FC6-8762-80D5D294DA43}", // Phase Shifter
    "{1AD8E4DB-AABD-4E69-972A-124558AB5ED3}", // EQ
    "{91F631A6-407F-4D4E-BC3A-4EA47024D455}", // Micro EQ
    "{73303067-352C-4BCE-9ED8-E23511221F4C}", // Level
    "{39B8E858-55B5-4E81-B60D-9102F8C45FB9}", // Comb Filter
    "{89F4501D-8CE2-469F-8AF7-4D7BC9BFE44E}", // Comb Filter IIR
    "{C2ECC26B-2F00-4B88-BD15-E248B563D80F}", // MS Encode
    "{D0F7DC29-4179-475B-807A-846D2C2D4ED1}", // MS Decode
    "{13C22791-7711-4226-860D-9A11C85B5B3E}", // Pan
    "{2685CC17-92C9-412D-858F-DECDF21689AE}", // Stereo Strip
    "{6975E4CA-410C-48A8-BE71-1815302743C8}", // Gain
    "{C5C1125E-D79A-41C9-9830-31310661BD75}", // Mute
    "{8062F711-6BE7-4F6A-85CD-C0A71794F225}", // Compressor
    "{73EFC0D3-20C1-41D8-B48D-19BEB23F8C69}", // Gate
    "{80D6A1AC-8230-4EF4-8B81-2A8C4B3A9D64}", // Ducker
    "{CC4F3247-23D4-468E-B6E6-C8C0ACD45C72}", // Bit Crusher
    "{DCFE8E7D-52C7-410A-A65A-5C8F367890FC}", // Wave Shaper
    "{FE181886-3B1B-4878-9350-1EDDEAF540A6}", // Freq Shifter
    "{8EFEEA2C-223F-4EA2-9839-27AA4C2771D8}", // Pitch Shifter
    "{A78C62F9-51FF-471C-A7DA-59C04D590F4A}", // Harmonizer
    "{C4987E3B-2ECA-47A0-9BE5-1EF448EECFD6}", // Harmonizer
    "{83D3D1F2-0378-408D-A9E9-2438554BA070}", // Pitch Bender
    "{8C480540-F857-4EEE-80CA-F98DDFB7EA98}", // Tovin Wah
    "{6D7CEC42-D610-4006-AAF3-71E446A82022}", // Echo
    "{74B23332-66DA-47B6-886D-74A832F21900}", // Reverb
    "{6EDD6A47-3D5E-41C9-A190-CC3BBD839AEF}", // MultiTap Delay
    "{4F8068AB-8D29-40CB-BFB8-A3CA0CF35ADB}", // Audio Player
    "{86DDD905-0FF9-4F60-94FA-1D59513D9F56}", // Convolver
    "{78058F68-170C-46CC-9043-4D6AFC8D504B}", // MIDIThru
    "{99717D10-9FBD-4CCE-92EF-158A15B81CB9}", // Audio Player
    "{777A2B8E-023C-4FE4-91B4-5F1D649D2D97}", // Phase Flip
};
// The "E" button of IN1's first slot on the Inputs page, right of the slot's name.
constexpr int kEditorButtonX = 119;
constexpr int kEditorButtonY = 300;
// The generic editor's second knob (the echo's delay), in its window's client area: below the
// plug-in's name and the parameter's own name.
constexpr int kDelayKnobX = 146;
constexpr int kDelayKnobY = 71;
// Each row of the generic editor holds six parameters.
int GenericEditorRows(int parameterCount)
{
    return (parameterCount + 5) / 6;
}

class ProductSlotEditorTest : public Testing::CDefaultSkinTestBase
{
protected:
    // The built-in effect of that class id into IN1's first slot, as the slot's load action puts
    // it there.
    static void LoadBuiltIn(CDefaultSkinEditor& editor, const char* classId)
    {
        static_cast<void>(
            Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
        Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue value;
        ASSERT_TRUE(value.LoadBuiltIn(classId)) << classId;
        editor.GetPlug().GetInputCustomProperties().GetFactory(0).SetValue(value);
        CDefaultSkinEditor::Refresh();
    }

    // The plug-in in IN1's first slot, null when the slot is empty, and its name.
    static std::shared_ptr<Mirren::Audio::Plugin::IAudioPlugin>
    SlotPlugin(CDefaultSkinEditor& editor, std::string* name = nullptr)
    {
        const std::unique_ptr<IDynamicPropertyValue> value(
            editor.GetPlug().GetInputCustomProperties().GetFactory(0).CreateValue());
        const auto* const slot =
            value == nullptr
                ? nullptr
                : static_cast<const Mirren::Audio::PluginHost::CAudioPluginPropertyValue*>(
                      value->GetInterface(
                          Mirren::Audio::PluginHost::CAudioPluginPropertyValue::kClassId));
        if (slot == nullptr)
            return nullptr;
        if (name != nullptr)
        {
            Mirren::Core::CCharString text;
            slot->GetPluginName(text);
            *name = text.c_str();
        }
        return slot->GetPluginReference();
    }

    // The shown top-level window whose title ends with the plug-in's name (the editor window
    // puts the slot's name before it); none when there is none.
    static Platform::WindowHandle FindEditorWindow(const std::string& pluginName)
    {
        for (Platform::WindowHandle window =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             window != Platform::kNoWindow;
             window = Platform::GetWindow(window, Platform::Gw::HwndNext))
        {
            const std::string title = Platform::GetWindowText(window);
            if (Platform::IsWindowVisible(window) && title.size() > pluginName.size() &&
                title.compare(title.size() - pluginName.size(), std::string::npos, pluginName) ==
                    0)
                return window;
        }
        return Platform::kNoWindow;
    }

    // The editors report their loads in information boxes (the default skin's editor is asked
    // to); any other box is a message of a skin.
    static void ExpectNoSkinMessages(CDefaultSkinEditor& editor)
    {
        for (const std::string& box : editor.GetMessageBoxes())
            EXPECT_EQ(box.rfind("TAVML Info\n", 0), 0U) << box;
    }

    static Platform::CRect ClientArea(Platform::WindowHandle window)
    {
        Platform::CRect area;
        EXPECT_TRUE(Platform::GetClientRect(window, area));
        return area;
    }
};

// "E" on the echo opens the generic editor: its picture shows the echo's name and a knob with the
// name and value of each parameter; dragging the first knob up raises the echo's first parameter,
// and its value below the knob follows.
TEST_F(ProductSlotEditorTest, TheEditorButtonOfABuiltInEffectOpensTheGenericEditor)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    LoadBuiltIn(editor, kSlotEditorEchoId);
    ASSERT_FALSE(HasFatalFailure());
    const auto echo = SlotPlugin(editor);
    ASSERT_NE(echo, nullptr);
    ASSERT_EQ(echo->GetEditor(), nullptr) << "the echo has no editor of its own";
    Mirren::Audio::Plugin::IAudioProcessor::Parameters* const parameters =
        echo->GetAudioProcessor()->GetParameters();
    ASSERT_NE(parameters, nullptr);
    ASSERT_GT(parameters->GetCount(), 1);

    CDefaultSkinEditor::ClickAt(kEditorButtonX, kEditorButtonY);
    const Platform::WindowHandle window = FindEditorWindow("Echo");
    ASSERT_NE(window, Platform::kNoWindow) << "no editor window shows the echo";
    const Platform::CRect area = ClientArea(window);
    // A knob of 84 pixels for each parameter, six to a row, under the title.
    EXPECT_GE(area.GetWidth(), std::min(parameters->GetCount(), 6) * 84);
    EXPECT_GE(area.GetHeight(), 30 + 70 * GenericEditorRows(parameters->GetCount()));
    cairo_surface_t* const opened = Platform::Headless::Capture(window);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(opened, "default-skin/generic-editor-echo.png"));
    cairo_surface_destroy(opened);

    // The delay's knob dragged up.
    const double before = parameters->GetAt(1).GetValue();
    Platform::CPoint knob{kDelayKnobX, kDelayKnobY};
    ASSERT_TRUE(Platform::ClientToScreen(window, knob));
    CDefaultSkinEditor::DragFromTo(knob.x, knob.y, knob.x, knob.y - 60);
    EXPECT_GT(parameters->GetAt(1).GetValue(), before) << "the knob moves the echo's delay";
    cairo_surface_t* const turned = Platform::Headless::Capture(window);
    EXPECT_TRUE(
        Corvex::Testing::MatchesReference(turned, "default-skin/generic-editor-echo-turned.png"));
    cairo_surface_destroy(turned);

    // "E" again closes it.
    CDefaultSkinEditor::ClickAt(kEditorButtonX, kEditorButtonY);
    EXPECT_EQ(FindEditorWindow("Echo"), Platform::kNoWindow);
    ExpectNoSkinMessages(editor);
}

// Each built-in effect the product carries, one after the other in the slot, shows the generic
// editor with room for its parameters, without a message from the editor's skin.
TEST_F(ProductSlotEditorTest, EveryBuiltInEffectShowsTheGenericEditor)
{
    static_cast<void>(
        Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    // The editor stays shown while the slot's plug-in changes.
    CDefaultSkinEditor::ClickAt(kEditorButtonX, kEditorButtonY);
    for (const char* const classId : kBuiltInEffects)
    {
        SCOPED_TRACE(classId);
        LoadBuiltIn(editor, classId);
        std::string name;
        const auto plugin = SlotPlugin(editor, &name);
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(plugin->GetEditor(), nullptr);
        const Platform::WindowHandle window = FindEditorWindow(name);
        ASSERT_NE(window, Platform::kNoWindow) << "no editor window shows " << name;
        auto* const parameters = plugin->GetAudioProcessor()->GetParameters();
        const int count = parameters != nullptr ? parameters->GetCount() : 0;
        const Platform::CRect area = ClientArea(window);
        EXPECT_GE(area.GetWidth(), std::min(count, 6) * 84);
        EXPECT_GE(area.GetHeight(), 30 + 70 * GenericEditorRows(count));
    }
    ExpectNoSkinMessages(editor);
}

} // namespace
} // namespace PluginsFilters
