// The product's default skin in the product's editor on the headless desktop: it loads without a
// single message of its own, each page looks as its reference picture when opened and after the
// changes a user sees most (a fader moved, meters at a level, a bus connected to a receiver, a
// plug-in's parameters mapped onto the macros), MIDI set-up opens the MIDI menu of the control
// clicked, a right click on the background opens the editor's menu, and what is typed into its
// text boxes reaches the mixer, survives the host's state and a factory preset's load and shows
// again in the editor opened anew. A value typed into a field reaches the host as one edit, and
// Escape closes its box leaving the value; a typed value marks the preset and is an undo step of
// its own; a typing box closes with the editor; turning a page or choosing a zoom changes no
// preset while the editor still remembers the page. Every page
// shows its texts whole at every zoom; a PORT box takes typing at a click and a drag moves it a
// port a pixel; a tap on RESET fires it; a click into a text box lets the typing replace its text;
// the aux's dimmed controls still take clicks; typing what presets keep marks no preset changed;
// the names on lit buttons stand out from their fill; the routes panel lists the busses that run.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/DataModel/GUIWidgets/TextControlGraphics.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "Platform/Mouse.h"
#include "PluginsFilters/NetMixer.h"
#include "PluginsFilters/NetMixerPlugin.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "tests/MirrenExt/VST3Plugin/VST3HostRecorder.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "NetMixerTestSupport.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Testing::CDefaultSkinEditor;

// Echo, among the built-in effects the product carries.
constexpr const char* kEchoId = "{6D7CEC42-D610-4006-AAF3-71E446A82022}";
// The name of IN1's first plug-in slot on the Inputs page.
constexpr int kFirstSlotX = 70;
constexpr int kFirstSlotY = 300;

// The tabs' row, the middle of tab k (the pages are numbered from 0) and the MIDI SET-UP button
// at the row's end.
constexpr int kTabsY = 63;
constexpr int kMidiSetUpX = 1115;
int TabX(int page)
{
    constexpr int kTabWidth = 150;
    return kTabWidth * page + kTabWidth / 2;
}

// The mixer's input strings of the nickname and of bus 1's host name.
constexpr int kNickname = 9;
constexpr int kBusOneHost = 10;

// Types "Stage Left" into NICKNAME and "studio-b.local" into bus 1's TO HOST of the open editor,
// whose Network page then shows.
void TypeTheNames()
{
    CDefaultSkinEditor::TypeIntoBoxAt(280, 29, "Stage Left");
    CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
    CDefaultSkinEditor::TypeIntoBoxAt(270, 155, "studio-b.local");
}

// The host's state of an instance whose editor took the names typed, both reaching the mixer.
void SaveStateWithTypedNames(const Mirren::Audio::Plugin::Testing::CPluginTestHome& home,
                             Steinberg::MemoryStream& state)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    TypeTheNames();
    EXPECT_EQ(editor.GetMixerString(kNickname), "Stage Left");
    EXPECT_EQ(editor.GetMixerString(kBusOneHost), "studio-b.local");
    ASSERT_TRUE(editor.SaveState(state));
}

// What the skin widget tells of every load when asked for information: the steps of the build.
// Anything else is a message of the skin's own (an unknown element, a missing object ...).
const std::set<std::string>& GetBuildSteps()
{
    static const std::set<std::string> steps = {
        "Pre-Parsing the model...",
        "Parsing the skin...",
        "Pre-Linking objects (managing dynamic collections)...",
        "Pre-Compiling Collections...",
        "Storing objects information...",
        "Setting up collections count...",
        "Linking objects...",
        "Executing Post Build Commands",
        "Cleaning...",
        "Executing Post Open Commands",
        "Building widgets...",
        "Skin loading successful",
    };
    return steps;
}

// The lines of a loading report box that are not a step of the build.
std::vector<std::string> GetSkinMessages(const std::string& box)
{
    std::vector<std::string> messages;
    std::istringstream lines(box);
    std::string line;
    std::getline(lines, line);
    if (line != "TAVML Info")
        messages.push_back(box);
    while (std::getline(lines, line))
    {
        if (line.empty() || line.rfind("Information logged while loading", 0) == 0)
            continue;
        const std::string text = line.rfind("- ", 0) == 0 ? line.substr(2) : line;
        if (GetBuildSteps().count(text) == 0)
            messages.push_back(text);
    }
    return messages;
}

class DefaultSkinTest : public Testing::CDefaultSkinTestBase
{
protected:
    // The skin model's object of that id and type (Param, or ConstParam for an output or a
    // mark); null when the skin has none.
    template<class Object>
    static Object* FindModelObject(CDefaultSkinEditor& editor, const char* id)
    {
        return editor.GetEditor()
            .GetGUISkinWidget()
            .GetSkinData()
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<Object>(id, false);
    }
    static Mirren::AppEngine::ISkinModel::Param* FindParam(CDefaultSkinEditor& editor,
                                                           const char* id)
    {
        return FindModelObject<Mirren::AppEngine::ISkinModel::Param>(editor, id);
    }
    static const Mirren::AppEngine::ISkinModel::ConstParam* FindShown(CDefaultSkinEditor& editor,
                                                                      const char* id)
    {
        return FindModelObject<Mirren::AppEngine::ISkinModel::ConstParam>(editor, id);
    }
    // The preset's changed mark the header shows.
    static bool IsPresetMarkedChanged(CDefaultSkinEditor& editor)
    {
        const auto* const modified = FindShown(editor, "current_preset.modified");
        EXPECT_NE(modified, nullptr);
        return modified != nullptr && modified->GetValue() != 0.0;
    }
    // With CORVEX_TEST_PICTURES naming a folder, writes the editor's picture there as name.
    static void WritePictureWhenAsked(CDefaultSkinEditor& editor, const char* name)
    {
        const char* const folder = std::getenv("CORVEX_TEST_PICTURES");
        if (folder == nullptr)
            return;
        cairo_surface_t* const picture = editor.Capture();
        ASSERT_NE(picture, nullptr);
        const std::string path = std::string(folder) + "/" + name;
        EXPECT_TRUE(Platform::Headless::WritePng(picture, path.c_str())) << path;
        cairo_surface_destroy(picture);
    }
    // Writes a value as a control of the skin does: inside a gesture.
    static void SetValue(CDefaultSkinEditor& editor, const char* id, double value)
    {
        auto* const param = FindParam(editor, id);
        ASSERT_NE(param, nullptr) << id;
        param->BeginCapture();
        param->SetValue(value);
        param->EndCapture();
        CDefaultSkinEditor::Refresh();
    }

    // The two meters of a chain (private outputs first to first + 3: peak and hold of each
    // channel) at the levels given, as the mixer's outputs bring them.
    static void ShowLevels(CDefaultSkinEditor& editor, int first, double peakDb, double holdDb)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            editor.GetPlug().GetPrivateOutputParam(first + 2 * channel).SetValue(peakDb);
            editor.GetPlug().GetPrivateOutputParam(first + 2 * channel + 1).SetValue(holdDb);
        }
        CDefaultSkinEditor::Refresh();
    }

    // The built-in echo into the slot of that custom property, as the slot's load action puts
    // it there.
    static void LoadEcho(CDefaultSkinEditor& editor, int slot)
    {
        static_cast<void>(
            Mirren::Runtime::RegisterBuiltInPackage(kProductName, kBuiltInChannelLimit));
        Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue value;
        ASSERT_TRUE(value.LoadBuiltIn(kEchoId));
        editor.GetPlug().GetInputCustomProperties().GetFactory(slot).SetValue(value);
        CDefaultSkinEditor::Refresh();
    }
    // Clicks at that point and answers the menu that opens with the item of these labels.
    static void ChooseFromMenuAt(int x, int y, const std::vector<std::string>& labels)
    {
        Platform::Headless::SetMenuChooser(
            [&labels](const Platform::CMenuRequest& request)
            { return Platform::Headless::FindMenuChoice(request.items, labels); });
        CDefaultSkinEditor::ClickAt(x, y);
        Platform::Headless::SetMenuChooser({});
    }
};

TEST_F(DefaultSkinTest, LoadsWithoutAMessageOfItsOwn)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    ASSERT_TRUE(editor.GetEditor().GetGUISkinWidget().IsLoaded());
    // The pre-parse and the build each report once.
    EXPECT_EQ(editor.GetMessageBoxes().size(), 2u);
    for (const std::string& box : editor.GetMessageBoxes())
    {
        SCOPED_TRACE(box);
        EXPECT_TRUE(GetSkinMessages(box).empty());
    }
}

// Each page as its tab opens it, and again after a change made on it.
TEST_F(DefaultSkinTest, PagesMatchTheirPictures)
{
    struct CPageCase
    {
        const char* name;
        int page;
        std::function<void(CDefaultSkinEditor&)> setUp;
        std::function<void(CDefaultSkinEditor&)> change;
    };
    const CPageCase cases[] = {
        {"inputs", 0,
         [](CDefaultSkinEditor& editor) { SetValue(editor, "dsp.input3", 8.0); },
         [](CDefaultSkinEditor& editor)
         {
             // IN1's fader down, its meters at -12 dB with the holds at -6 dB.
             CDefaultSkinEditor::DragFromTo(60, 430, 60, 500);
             ShowLevels(editor, 0, -12.0, -6.0);
         }},
        {"network", 1,
         [](CDefaultSkinEditor& editor) { SetValue(editor, "dsp.input128", 8.0); },
         [](CDefaultSkinEditor& editor)
         {
             // Bus 1 sends and has reached a receiver; bus 2 is still trying.
             SetValue(editor, "dsp.input130", 1.0);
             SetValue(editor, "dsp.input153", 1.0);
             auto& strings = editor.GetPlug().GetOutputStrings();
             strings.GetFactory(0).SetValue("STAGE LEFT");
             strings.GetFactory(3).SetValue("[CONNECTING...]");
             // The lamps as the mixer reports them: connected and trying.
             auto& plug = editor.GetPlug();
             plug.GetPrivateOutputParam(CNetMixer::kFirstRouteStateOutput).SetValue(2.0);
             plug.GetPrivateOutputParam(CNetMixer::kFirstRouteStateOutput + 2).SetValue(1.0);
             CDefaultSkinEditor::Refresh();
         }},
        {"bus-mix", 2, nullptr,
         [](CDefaultSkinEditor& editor)
         {
             // Bus 1's fader up, its meters at -3 dB; what bus 1 reached shows above its strip.
             CDefaultSkinEditor::DragFromTo(60, 430, 60, 400);
             ShowLevels(editor, 36, -3.0, -1.0);
         }},
        {"master-aux", 3, nullptr,
         [](CDefaultSkinEditor& editor)
         {
             // The aux switched on; the master at a level with its limiter taking 6 dB off.
             SetValue(editor, "dsp.input338", 1.0);
             editor.GetPlug().GetPrivateOutputParam(64).SetValue(-6.0);
             ShowLevels(editor, 65, -1.0, -0.5);
         }},
        {"macros", 4, nullptr,
         [](CDefaultSkinEditor& editor)
         {
             // The echo in IN1's first slot, all its parameters mapped from the slot's menu;
             // the first macro turned up.
             LoadEcho(editor, 0);
             CDefaultSkinEditor::ClickAt(TabX(0), kTabsY);
             ChooseFromMenuAt(kFirstSlotX, kFirstSlotY, {"Params Map", "Map All Params"});
             CDefaultSkinEditor::ClickAt(TabX(4), kTabsY);
             SetValue(editor, "dsp.input298", 75.0);
         }},
    };
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    for (const CPageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor::ClickAt(TabX(c.page), kTabsY);
        if (c.setUp)
            c.setUp(editor);
        cairo_surface_t* const opened = editor.Capture();
        EXPECT_TRUE(Corvex::Testing::MatchesReference(
            opened, std::string("default-skin/") + c.name + ".png"));
        cairo_surface_destroy(opened);
        c.change(editor);
        cairo_surface_t* const changed = editor.Capture();
        EXPECT_TRUE(Corvex::Testing::MatchesReference(
            changed, std::string("default-skin/") + c.name + "-changed.png"));
        cairo_surface_destroy(changed);
    }
}

// A route that cannot come about until the musician mends something shows its lamp and its text
// in red: bus 1's host name is not found, bus 2's receive port is held by another program.
TEST_F(DefaultSkinTest, RouteFaultsShowTheirLampsAndTextsInRed)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
    SetValue(editor, "dsp.input128", 3.0);
    SetValue(editor, "dsp.input130", 1.0);
    SetValue(editor, "dsp.input157", 1.0);
    auto& plug = editor.GetPlug();
    auto& strings = plug.GetOutputStrings();
    strings.GetFactory(0).SetValue("[HOST NOT FOUND]");
    strings.GetFactory(4).SetValue("[PORT IN USE]");
    plug.GetPrivateOutputParam(CNetMixer::kFirstRouteStateOutput).SetValue(3.0);
    plug.GetPrivateOutputParam(CNetMixer::kFirstRouteStateOutput + 3).SetValue(3.0);
    CDefaultSkinEditor::Refresh();
    cairo_surface_t* const shown = editor.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(shown, "default-skin/network-faults.png"));
    cairo_surface_destroy(shown);
}

// A receiving bus that drops out with BUFFER none asks for more: the caption above its BUFFER
// (SMP) box reads RAISE BUFFER, in amber. With a buffer set, or no drop-out counted, the caption
// is BUFFER (SMP) again.
TEST_F(DefaultSkinTest, ABusDroppingOutWithNoBufferAsksToRaiseIt)
{
    // Bus 1's receive switch and buffer, and its DROPS read-out.
    constexpr const char* kReceive = "dsp.input134";
    constexpr const char* kBuffer = "dsp.input136";
    constexpr int kDrops = CNetMixer::kFirstBusReadoutOutput + 1;
    const Mirren::Core::CColor amber(0xE8, 0xA3, 0x3D);
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
    SetValue(editor, "dsp.input128", 2.0);
    SetValue(editor, kReceive, 1.0);
    // The shown captions in amber: only the request to raise the buffer is.
    const auto amberCaptions = [&]
    {
        int count = 0;
        for (Mirren::GUI::ILightWidget* const widget :
             editor.GetEditor().GetGUISkinWidget().GetSkinData().GetOwnedLightWidgets())
        {
            const auto* const drawer =
                dynamic_cast<const Mirren::Graphics::CTextDrawer*>(widget->GetGraphics());
            if (widget->IsShown() && drawer != nullptr && drawer->GetTextColor() == amber)
                ++count;
        }
        return count;
    };
    struct CCase
    {
        double buffer;
        double drops;
        bool isAsked;
    };
    const CCase cases[] = {{0.0, 22.0, true}, {0.0, 0.0, false}, {8192.0, 22.0, false},
                           {0.0, 101.0, true}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE("buffer " + std::to_string(c.buffer) + ", drops " + std::to_string(c.drops));
        SetValue(editor, kBuffer, c.buffer);
        editor.GetPlug().GetPrivateOutputParam(kDrops).SetValue(c.drops);
        CDefaultSkinEditor::Refresh();
        const auto* const isAsked = editor.GetEditor()
                                        .GetGUISkinWidget()
                                        .GetSkinData()
                                        .GetSkinModel()
                                        ->GetObjects()
                                        .GetTypedObject<Mirren::AppEngine::ISkinModel::ConstParam>(
                                            "bus1_raise_buffer", false);
        ASSERT_NE(isAsked, nullptr);
        EXPECT_EQ(isAsked->GetValue(), c.isAsked ? 1.0 : 0.0);
        EXPECT_EQ(amberCaptions(), c.isAsked ? 1 : 0);
    }
}

// With MIDI set-up on, a click on a control opens the MIDI menu of its own parameter; outside it
// the control is an ordinary control again.
TEST_F(DefaultSkinTest, MidiSetUpOpensTheMenuOfTheControlClicked)
{
    // IN1's trim: the mixer's parameter 6, the plug-in's 7 (its own "Bypass" comes first).
    constexpr int kTrim = 7;
    constexpr int kTrimX = 40;
    constexpr int kTrimY = 238;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    std::vector<std::string> shown;
    Platform::Headless::SetMenuChooser(
        [&shown](const Platform::CMenuRequest& request)
        {
            for (const Platform::CMenuItemView& item : request.items)
                shown.push_back(item.text);
            return Platform::Headless::FindMenuChoice(request.items, {"MIDI Learn"});
        });
    CDefaultSkinEditor::ClickAt(kMidiSetUpX, kTabsY);
    cairo_surface_t* const spots = editor.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(spots, "default-skin/midi-set-up.png"));
    cairo_surface_destroy(spots);
    CDefaultSkinEditor::ClickAt(kTrimX, kTrimY);
    Platform::Headless::SetMenuChooser({});
    EXPECT_NE(std::find(shown.begin(), shown.end(), "MIDI Learn Once"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "MIDI Unlearn"), shown.end());
    const auto& settings = editor.GetPlug().GetMIDIController().GetInputSettings();
    EXPECT_TRUE(settings.GetAt(kTrim).IsMIDIEnabled());

    // Set-up off: the same click is a click on the knob, and no menu opens.
    CDefaultSkinEditor::ClickAt(kMidiSetUpX, kTabsY);
    shown.clear();
    Platform::Headless::SetUnscriptedReporter([&shown](const std::string& what)
                                              { shown.push_back(what); });
    CDefaultSkinEditor::ClickAt(kTrimX, kTrimY);
    Platform::Headless::SetUnscriptedReporter({});
    EXPECT_TRUE(shown.empty());
}

// MIDI set-up stays on when the editor is closed and opened again, and the bar at the foot says
// so plainly as long as it is on: the controls' clicks open MIDI menus, which the user must be
// told. Off again, the bar shows its hint alone.
TEST_F(DefaultSkinTest, MidiSetUpSaysPlainlyThatItIsOnAlsoAfterTheEditorOpensAgain)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    // The bar's left end under the hint, where the banner is the accent colour alone (its text
    // stands at its right end).
    const auto isBannerShown = [&]
    {
        cairo_surface_t* const picture = editor.Capture();
        if (picture == nullptr)
            return false;
        const std::uint32_t word = Corvex::Testing::ReadImageWord(picture, 740, 708);
        cairo_surface_destroy(picture);
        return (word & 0xFFFFFFu) == 0x4FA3D9u;
    };
    const auto isMidiSetUpOn = [&]
    {
        const auto* const mode = FindShown(editor, "ui.midi_mode");
        return mode != nullptr && mode->GetValue() != 0.0;
    };
    EXPECT_FALSE(isBannerShown());
    CDefaultSkinEditor::ClickAt(kMidiSetUpX, kTabsY);
    ASSERT_TRUE(isMidiSetUpOn());
    EXPECT_TRUE(isBannerShown());
    ASSERT_TRUE(editor.Reopen());
    EXPECT_TRUE(isMidiSetUpOn());
    EXPECT_TRUE(isBannerShown()) << "the editor opened again in MIDI set-up";
    WritePictureWhenAsked(editor, "midi-set-up-reopened.png");
    CDefaultSkinEditor::ClickAt(kMidiSetUpX, kTabsY);
    EXPECT_FALSE(isMidiSetUpOn());
    EXPECT_FALSE(isBannerShown());
}

// "MIDI Learn Once" on a control, then a controller the host sends: the control takes that
// controller and follows it from then on (and only it), and so does an instance that reads the
// saved state.
TEST_F(DefaultSkinTest, MidiLearnTakesTheControllerTheHostSendsAndKeepsItInTheState)
{
    // IN1's trim, as above.
    constexpr int kTrim = 7;
    constexpr int kTrimX = 40;
    constexpr int kTrimY = 238;
    constexpr int kChannel = 3;
    constexpr int kNumber = 21;
    const auto trimValue = [](CDefaultSkinEditor& instance)
    { return instance.GetPlug().GetController().getParamNormalized(kTrim); };
    Steinberg::MemoryStream state;
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        ASSERT_TRUE(editor.StartProcessing());
        Platform::Headless::SetMenuChooser(
            [](const Platform::CMenuRequest& request)
            { return Platform::Headless::FindMenuChoice(request.items, {"MIDI Learn Once"}); });
        CDefaultSkinEditor::ClickAt(kMidiSetUpX, kTabsY);
        CDefaultSkinEditor::ClickAt(kTrimX, kTrimY);
        Platform::Headless::SetMenuChooser({});
        const Mirren::Audio::Plugin::IMIDICCSetting& setting =
            editor.GetPlug().GetMIDIController().GetInputSettings().GetAt(kTrim);
        ASSERT_FALSE(setting.GetNumber() == kNumber && setting.GetChannel() == kChannel);

        // The host keeps sending the controller while the editor's clock runs: the message
        // reaches the editor within a few ticks of the plug-in's shared thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((setting.GetNumber() != kNumber || setting.GetChannel() != kChannel) &&
               std::chrono::steady_clock::now() < deadline)
        {
            ASSERT_TRUE(editor.SendControlChange(kChannel, kNumber, 64));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            CDefaultSkinEditor::Refresh();
        }
        EXPECT_EQ(setting.GetNumber(), kNumber);
        EXPECT_EQ(setting.GetChannel(), kChannel);
        EXPECT_EQ(setting.GetType(), Mirren::Audio::Plugin::kMIDICCTypeCC);
        EXPECT_TRUE(setting.IsMIDIEnabled());
        for (const int value : {127, 0})
        {
            ASSERT_TRUE(editor.SendControlChange(kChannel, kNumber, value));
            EXPECT_DOUBLE_EQ(trimValue(editor), value / 127.0);
        }
        // Learnt once: another channel's controller of that number moves nothing.
        ASSERT_TRUE(editor.SendControlChange(kChannel + 1, kNumber, 127));
        EXPECT_DOUBLE_EQ(trimValue(editor), 0.0);
        ASSERT_TRUE(editor.SaveState(state));
    }
    CDefaultSkinEditor reopened(home);
    ASSERT_TRUE(reopened.IsReady());
    ASSERT_TRUE(reopened.LoadState(state));
    const Mirren::Audio::Plugin::IMIDICCSetting& setting =
        reopened.GetPlug().GetMIDIController().GetInputSettings().GetAt(kTrim);
    EXPECT_EQ(setting.GetNumber(), kNumber);
    EXPECT_EQ(setting.GetChannel(), kChannel);
    ASSERT_TRUE(reopened.StartProcessing());
    ASSERT_TRUE(reopened.SendControlChange(kChannel, kNumber, 127));
    EXPECT_DOUBLE_EQ(trimValue(reopened), 1.0);
}

// A right click on the skin's background opens the editor's menu, as the MENU button does, without
// "Check for Updates".
TEST_F(DefaultSkinTest, ARightClickOnTheBackgroundOpensTheEditorsMenu)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    std::vector<std::string> shown;
    Platform::Headless::SetMenuChooser(
        [&shown](const Platform::CMenuRequest& request)
        {
            for (const Platform::CMenuItemView& item : request.items)
                shown.push_back(item.text);
            return Platform::MenuChoice();
        });
    // The Inputs page beside the strips, where nothing else is.
    Platform::Headless::MouseMove(700, 400);
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Right, true);
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Right, false);
    CDefaultSkinEditor::Refresh();
    Platform::Headless::SetMenuChooser({});
    EXPECT_NE(std::find(shown.begin(), shown.end(), "About"), shown.end());
    // The maker's site has no page for the product's new versions.
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Check for Updates"), shown.end());
}

// What is typed into the nickname box and into a bus's host box reaches the mixer, is kept in
// the host's state and shows in the boxes of another instance's editor that read that state.
TEST_F(DefaultSkinTest, TypedTextsReachTheMixerAndComeBackWithTheState)
{
    Steinberg::MemoryStream state;
    SaveStateWithTypedNames(home, state);
    ASSERT_FALSE(HasFatalFailure());
    CDefaultSkinEditor reopened(home);
    ASSERT_TRUE(reopened.IsReady());
    ASSERT_TRUE(reopened.LoadState(state));
    EXPECT_EQ(reopened.GetMixerString(kNickname), "Stage Left");
    EXPECT_EQ(reopened.GetMixerString(kBusOneHost), "studio-b.local");
    ASSERT_TRUE(reopened.Open());
    const std::vector<std::string> texts = reopened.GetTextBoxTexts();
    for (const char* typed : {"Stage Left", "studio-b.local"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), typed), texts.end()) << typed;
}

// A state the host loads (a project being opened) is no change of the user's: however much its
// NICKNAME and TO HOST differ from what the instance had, a plug-in in a slot included, with the
// editor open or never opened, the host hears no "dirty" notice, which would show the project as
// changed the moment it opens.
// The same name typed into the box is a change of the user's, and the host hears of it.
TEST_F(DefaultSkinTest, AStateTheHostLoadsIsNoChangeOfTheUsers)
{
    Steinberg::MemoryStream state;
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        TypeTheNames();
        LoadEcho(editor, 0);
        ASSERT_TRUE(editor.SaveState(state));
    }
    const auto countDirty = [](const std::vector<std::string>& calls)
    { return std::count(calls.begin(), calls.end(), "dirty"); };
    for (const bool isEditorOpen : {true, false})
    {
        SCOPED_TRACE(isEditorOpen ? "the editor open" : "the editor never opened");
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        MirrenExt::VST3Plugin::Testing::CEditRecorder host;
        ASSERT_EQ(editor.GetPlug().GetController().setComponentHandler(&host),
                  Steinberg::kResultOk);
        if (isEditorOpen)
        {
            ASSERT_TRUE(editor.Open());
        }
        CDefaultSkinEditor::Refresh();
        ASSERT_NE(editor.GetMixerString(kNickname), "Stage Left");
        static_cast<void>(host.Take());
        ASSERT_TRUE(editor.LoadState(state));
        CDefaultSkinEditor::Refresh();
        EXPECT_EQ(editor.GetMixerString(kNickname), "Stage Left");
        EXPECT_EQ(editor.GetMixerString(kBusOneHost), "studio-b.local");
        {
            const std::unique_ptr<Mirren::DataModel::Objects::IDynamicPropertyValue> slot(
                editor.GetPlug().GetInputCustomProperties().GetFactory(0).CreateValue());
            const auto* const echo =
                dynamic_cast<const Mirren::Audio::PluginHost::CBuiltInPluginPropertyValue*>(
                    slot.get());
            EXPECT_TRUE(echo != nullptr && echo->HasPlugin()) << "the echo in IN1's first slot";
        }
        EXPECT_EQ(countDirty(host.Take()), 0);
        if (!isEditorOpen)
        {
            ASSERT_TRUE(editor.Open());
            EXPECT_EQ(countDirty(host.Take()), 0) << "the editor opening on the loaded state";
        }
        CDefaultSkinEditor::TypeIntoBoxAt(280, 29, "Stage Right");
        EXPECT_EQ(editor.GetMixerString(kNickname), "Stage Right");
        EXPECT_GE(countDirty(host.Take()), 1) << "a name the user typed";
        EXPECT_EQ(editor.GetPlug().GetController().setComponentHandler(nullptr),
                  Steinberg::kResultOk);
    }
}

// Undo and Redo show plainly whether they can run: a greyed icon's arrow is far dimmer than the
// lit one's, not a shade off it. With CORVEX_TEST_PICTURES naming a folder, the header's right
// part is written there in the three states as "undo-redo-greyed.png" (nothing to take back),
// "undo-redo-undo.png" (a change to undo) and "undo-redo-redo.png" (the change undone).
TEST_F(DefaultSkinTest, UndoAndRedoShowPlainlyWhetherTheyCanRun)
{
    // The icons' boxes in the header, 24 px square; the arrow's brightest pixel inside tells how
    // lit the icon is.
    constexpr int kIconTop = 12;
    constexpr int kUndoX = 885;
    constexpr int kRedoX = kUndoX + 28;
    const auto brightest = [](cairo_surface_t* picture, int left)
    {
        int most = 0;
        for (int y = kIconTop + 3; y < kIconTop + 21; ++y)
            for (int x = left + 3; x < left + 21; ++x)
            {
                const std::uint32_t word = Corvex::Testing::ReadImageWord(picture, x, y);
                const int luminance = (299 * static_cast<int>((word >> 16) & 0xFF) +
                                       587 * static_cast<int>((word >> 8) & 0xFF) +
                                       114 * static_cast<int>(word & 0xFF)) /
                                      1000;
                most = std::max(most, luminance);
            }
        return most;
    };
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    Mirren::Serialization::IHistoryManager* const history = editor.GetHistory();
    ASSERT_NE(history, nullptr);
    struct CState
    {
        const char* picture;
        bool canUndo;
        bool canRedo;
    };
    const CState states[] = {
        {"undo-redo-greyed.png", false, false},
        {"undo-redo-undo.png", true, false},
        {"undo-redo-redo.png", false, true},
    };
    // The dimmest lit icon and the brightest greyed one.
    int lit = 255;
    int greyed = 0;
    for (const CState& state : states)
    {
        SCOPED_TRACE(state.picture);
        if (state.canUndo)
        {
            // IN1's fader on the Inputs page.
            Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
            CDefaultSkinEditor::DragFromTo(60, 430, 60, 470);
        }
        else if (state.canRedo)
        {
            ASSERT_TRUE(history->Undo());
            CDefaultSkinEditor::Refresh();
        }
        ASSERT_EQ(history->CanUndo(), state.canUndo);
        ASSERT_EQ(history->CanRedo(), state.canRedo);
        cairo_surface_t* const picture = editor.Capture();
        ASSERT_NE(picture, nullptr);
        for (const auto& [x, canRun] : {std::pair{kUndoX, state.canUndo},
                                        std::pair{kRedoX, state.canRedo}})
        {
            const int shown = brightest(picture, x);
            if (canRun)
                lit = std::min(lit, shown);
            else
                greyed = std::max(greyed, shown);
        }
        if (const char* const folder = std::getenv("CORVEX_TEST_PICTURES"))
        {
            constexpr int kPartWidth = 400;
            constexpr int kPartLeft = kUndoX - 240;
            cairo_surface_t* const part =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPartWidth, kIconTop + 36);
            cairo_t* const copy = cairo_create(part);
            cairo_set_source_surface(copy, picture, -kPartLeft, 0);
            cairo_paint(copy);
            cairo_destroy(copy);
            const std::string name = std::string(folder) + "/" + state.picture;
            EXPECT_TRUE(Platform::Headless::WritePng(part, name.c_str())) << name;
            cairo_surface_destroy(part);
        }
        cairo_surface_destroy(picture);
    }
    EXPECT_GE(lit, 200) << "a lit icon's arrow is bright";
    EXPECT_LE(greyed * 2, lit) << "a greyed icon's arrow is at most half as bright: " << greyed
                               << " against " << lit;
}

// A nickname and a host name typed into their boxes stay, in the mixer and in the boxes, when the
// editor then loads a factory preset; the preset sets up the rest.
TEST_F(DefaultSkinTest, AFactoryPresetKeepsTheTypedNicknameAndHostName)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    TypeTheNames();
    // The preset as the editor loads the one chosen from its presets menu.
    const std::string preset =
        (std::filesystem::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets" /
         "Two Computers" / "Receive from Another Computer.preset")
            .string();
    ASSERT_TRUE(editor.GetEditor().LoadPresetFile(preset.c_str(), "Preset"));
    CDefaultSkinEditor::Refresh();

    const auto* const presets = editor.GetEditor().GetConnections().GetPresetsManager();
    ASSERT_NE(presets, nullptr);
    EXPECT_STREQ(presets->GetCurrentPresetName().c_str(), "Receive from Another Computer");
    EXPECT_EQ(editor.GetMixerString(kNickname), "Stage Left");
    EXPECT_EQ(editor.GetMixerString(kBusOneHost), "studio-b.local");
    const std::vector<std::string> texts = editor.GetTextBoxTexts();
    for (const char* typed : {"Stage Left", "studio-b.local"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), typed), texts.end()) << typed;
}

// A value typed into a field's box and taken with Return reaches the host as one edit, begun and
// ended around it (a host in touch automation would otherwise keep the parameter touched); left
// with Escape, the box closes at once, the value stays as it was and the host hears of no edit.
TEST_F(DefaultSkinTest, ATypedValueIsOneEditAndEscapeLeavesTheValue)
{
    // Bus 1's send PORT on the Network page: the mixer's parameter 130, the plug-in's 131.
    constexpr int kPortX = 383;
    constexpr int kPortY = 155;
    constexpr int kPort = 131;
    struct CTypingCase
    {
        const char* name;
        unsigned finish;
        double port;
        int edits;
    };
    const CTypingCase cases[] = {
        {"return", Platform::Vk::Return, 9000.0, 1},
        {"escape", Platform::Vk::Escape, 8010.0, 0},
    };
    for (const CTypingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        MirrenExt::VST3Plugin::Testing::CEditRecorder host;
        ASSERT_EQ(editor.GetPlug().GetController().setComponentHandler(&host),
                  Steinberg::kResultOk);
        ASSERT_TRUE(editor.Open());
        CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
        static_cast<void>(host.Take());
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::ClickAt(kPortX, kPortY);
        const std::vector<std::string> opening = host.Take();
        // What the box makes, from its opening on.
        Corvex::Testing::TypeTranslated("9000");
        Corvex::Testing::PressKeyTranslated(c.finish);
        CDefaultSkinEditor::Refresh();
        const std::vector<std::string> calls = host.Take();
        std::string log;
        for (const std::string& call : opening)
            log += call + "\n";
        log += "(box open)\n";
        for (const std::string& call : calls)
            log += call + "\n";
        SCOPED_TRACE(log);
        // Every parameter's edits, from the click on, begun and ended in turn.
        std::map<std::string, int> open;
        for (const std::vector<std::string>* part : {&opening, &calls})
            for (const std::string& call : *part)
            {
                std::istringstream words(call);
                std::string kind;
                std::string id;
                words >> kind >> id;
                if (kind == "begin")
                {
                    EXPECT_EQ(open[id]++, 0) << "begun twice: " << id;
                }
                else if (kind == "end")
                {
                    EXPECT_EQ(open[id]--, 1) << "ended unbegun: " << id;
                }
            }
        for (const auto& [id, count] : open)
            EXPECT_EQ(count, 0) << "left open: " << id;
        // Calls that begin with these words.
        const auto count = [&calls](const std::string& words)
        {
            return std::count_if(calls.begin(), calls.end(), [&words](const std::string& call)
                                 { return (call + " ").rfind(words + " ", 0) == 0; });
        };
        EXPECT_EQ(count("begin"), c.edits);
        EXPECT_EQ(count("end"), c.edits);
        EXPECT_EQ(count("begin " + std::to_string(kPort)), c.edits);
        const auto* const port = FindParam(editor, "dsp.input131");
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->GetValue(), c.port);
        EXPECT_EQ(IsPresetMarkedChanged(editor), c.edits > 0);
        // The box is gone: what is typed now changes nothing.
        Corvex::Testing::TypeTranslated("77");
        Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
        CDefaultSkinEditor::Refresh();
        EXPECT_EQ(port->GetValue(), c.port);
        EXPECT_EQ(editor.GetPlug().GetController().setComponentHandler(nullptr),
                  Steinberg::kResultOk);
    }
}

// The box to type into is titled as the page names the field, not with the host's name of the
// parameter ("B1 Rcv Port"), and shows the value as the field does.
TEST_F(DefaultSkinTest, ATypingBoxIsTitledInTheEditorsWords)
{
    struct CTitleCase
    {
        int x;
        int y;
        const char* title;
        const char* text;
    };
    const CTitleCase cases[] = {
        {391, 155, "BUS 1 SEND PORT", "8010"},
        {229, 193, "BUS 1 RECEIVE PORT", "8010"},
    };
    for (const CTitleCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::ClickAt(c.x, c.y);
        std::vector<std::string> titles;
        for (Platform::WindowHandle top =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             top != Platform::kNoWindow; top = Platform::GetWindow(top, Platform::Gw::HwndNext))
        {
            if (!Platform::IsWindowVisible(top) || Platform::GetWindowText(top) != c.title)
                continue;
            titles.push_back(Platform::GetWindowText(top));
            // The box, a text box somewhere inside the window.
            std::function<Platform::WindowHandle(Platform::WindowHandle)> findBox =
                [&findBox](Platform::WindowHandle parent)
            {
                for (Platform::WindowHandle child = Platform::GetWindow(parent, Platform::Gw::Child);
                     child != Platform::kNoWindow;
                     child = Platform::GetWindow(child, Platform::Gw::HwndNext))
                {
                    if (Platform::GetClassName(child) == Platform::kEditClass)
                        return child;
                    if (const Platform::WindowHandle inner = findBox(child);
                        inner != Platform::kNoWindow)
                        return inner;
                }
                return Platform::kNoWindow;
            };
            const Platform::WindowHandle box = findBox(top);
            ASSERT_NE(box, Platform::kNoWindow);
            EXPECT_EQ(Platform::Headless::GetControlSnapshot(box).text, c.text);
        }
        EXPECT_EQ(titles.size(), 1u);
    }
}

// A typed value is a change of the preset as a drag is: it marks the preset changed and is a step
// of its own in the undo history, which a drag after it does not take along.
TEST_F(DefaultSkinTest, ATypedValueIsAnUndoStepOfItsOwn)
{
    constexpr int kPortX = 391;
    constexpr int kPortY = 155;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    Mirren::Serialization::IHistoryManager* const history =
        editor.GetEditor().GetConnections().historyManager;
    ASSERT_NE(history, nullptr);
    const auto* const port = FindParam(editor, "dsp.input131");
    const auto* const fader = FindParam(editor, "dsp.input14");
    ASSERT_NE(port, nullptr);
    ASSERT_NE(fader, nullptr);
    const double faderBefore = fader->GetValue();
    CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    CDefaultSkinEditor::ClickAt(kPortX, kPortY);
    Corvex::Testing::TypeTranslated("9123");
    Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
    CDefaultSkinEditor::Refresh();
    ASSERT_EQ(port->GetValue(), 9123.0);
    EXPECT_TRUE(IsPresetMarkedChanged(editor));
    EXPECT_TRUE(history->CanUndo());

    // IN1's fader moved after it.
    CDefaultSkinEditor::ClickAt(TabX(0), kTabsY);
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    CDefaultSkinEditor::DragFromTo(60, 430, 60, 500);
    ASSERT_NE(fader->GetValue(), faderBefore);

    ASSERT_TRUE(history->Undo());
    CDefaultSkinEditor::Refresh();
    EXPECT_EQ(fader->GetValue(), faderBefore);
    EXPECT_EQ(port->GetValue(), 9123.0);
    ASSERT_TRUE(history->Undo());
    CDefaultSkinEditor::Refresh();
    EXPECT_EQ(port->GetValue(), 8010.0);
}

// A box opened to type a value goes away with the editor: the host closing the editor's window
// leaves no box on the screen, and the value stays as it was.
TEST_F(DefaultSkinTest, ATypingBoxClosesWithTheEditor)
{
    constexpr int kPortX = 391;
    constexpr int kPortY = 155;
    const auto countShownWindows = []
    {
        int count = 0;
        for (Platform::WindowHandle top =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             top != Platform::kNoWindow; top = Platform::GetWindow(top, Platform::Gw::HwndNext))
            count += Platform::IsWindowVisible(top) ? 1 : 0;
        return count;
    };
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
    const int shownBefore = countShownWindows();
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    CDefaultSkinEditor::ClickAt(kPortX, kPortY);
    Corvex::Testing::TypeTranslated("9123");
    ASSERT_EQ(countShownWindows(), shownBefore + 1);
    editor.GetEditor().Close();
    CDefaultSkinEditor::Refresh();
    EXPECT_EQ(countShownWindows(), shownBefore);
    const auto* const port = FindParam(editor, "dsp.input131");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetValue(), 8010.0);
}

// Turning to another page is not a change of the preset: it neither marks the preset changed nor
// adds a step to the undo history, and neither a preset saved on another page nor a factory
// preset turns it. The editor remembers it: it opens again on that page, and so does an instance
// made again from the host's state.
TEST_F(DefaultSkinTest, ThePageIsTheEditorsNotThePresets)
{
    const std::string saved = home / "saved on page 3.preset";
    const std::string factory =
        (std::filesystem::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets" /
         "Two Computers" / "Send to Another Computer.preset")
            .string();
    Steinberg::MemoryStream state;
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        const auto& connections = editor.GetEditor().GetConnections();
        ASSERT_NE(connections.historyManager, nullptr);
        ASSERT_NE(connections.GetPresetsManager(), nullptr);
        const bool couldUndo = connections.historyManager->CanUndo();
        for (const int page : {2, 4, 3, 1})
        {
            CDefaultSkinEditor::ClickAt(TabX(page), kTabsY);
            ASSERT_EQ(FindParam(editor, "ui.page")->GetValue(), page);
            EXPECT_FALSE(IsPresetMarkedChanged(editor)) << page;
            EXPECT_EQ(connections.historyManager->CanUndo(), couldUndo) << page;
            if (page == 3)
            {
                ASSERT_TRUE(connections.GetPresetsManager()->SavePreset(saved.c_str(), "Preset"));
            }
        }
        for (const std::string& preset : {saved, factory})
        {
            SCOPED_TRACE(preset);
            ASSERT_TRUE(editor.GetEditor().LoadPresetFile(preset.c_str(), "Preset"));
            CDefaultSkinEditor::Refresh();
            EXPECT_EQ(FindParam(editor, "ui.page")->GetValue(), 1);
        }
        ASSERT_TRUE(editor.Reopen());
        EXPECT_EQ(FindParam(editor, "ui.page")->GetValue(), 1);
        ASSERT_TRUE(editor.SaveState(state));
    }
    CDefaultSkinEditor reopened(home);
    ASSERT_TRUE(reopened.IsReady());
    ASSERT_TRUE(reopened.LoadState(state));
    ASSERT_TRUE(reopened.Open());
    EXPECT_EQ(FindParam(reopened, "ui.page")->GetValue(), 1);
}

// The zoom is the editor's, not the preset's: a size chosen from the header's ZOOM list marks
// no preset changed and adds no step to the undo history.
TEST_F(DefaultSkinTest, AZoomChosenIsNoChangeOfThePreset)
{
    // A screen that holds the editor at 150 %.
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 2560, 1600}, 96);
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    const auto& connections = editor.GetEditor().GetConnections();
    ASSERT_NE(connections.historyManager, nullptr);
    const bool couldUndo = connections.historyManager->CanUndo();
    // The list's item of 150 %, whatever follows the number.
    std::vector<std::string> labels;
    Platform::Headless::SetMenuChooser(
        [&labels](const Platform::CMenuRequest& request)
        {
            for (size_t index = 0; index < request.items.size(); ++index)
            {
                labels.push_back(request.items[index].text);
                if (request.items[index].text.rfind("150", 0) == 0)
                    return Platform::MenuChoice{static_cast<int>(index)};
            }
            return Platform::MenuChoice{};
        });
    CDefaultSkinEditor::ClickAt(950, 29);
    Platform::Headless::SetMenuChooser({});
    SCOPED_TRACE(::testing::PrintToString(labels));
    CDefaultSkinEditor::Refresh();
    editor.FitHostToEditor();
    ASSERT_EQ(FindParam(editor, "gui.zoom")->GetValue(), 150.0);
    EXPECT_FALSE(IsPresetMarkedChanged(editor));
    EXPECT_FALSE(editor.GetEditor().IsPresetModified());
    EXPECT_EQ(connections.historyManager->CanUndo(), couldUndo);
}

// Save As... opens in the user's presets folder with the preset's name alone in the name box: a
// plain name typed there saves the preset in that folder, and the presets menu lists it.
TEST_F(DefaultSkinTest, APresetSavedUnderAPlainNameLandsInThePresetsFolderAndIsListed)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    const Mirren::Audio::Plugin::IAudioPluginDataPath* const paths =
        editor.GetEditor().GetConnections().dataPaths;
    ASSERT_NE(paths, nullptr);
    const std::filesystem::path folder(paths->GetUserPresetsFolderPath());
    // The dialog as the desktop's answers it: the name typed, in the folder it shows.
    std::vector<Platform::CFileRequest> requests;
    std::vector<std::string> boxes;
    Platform::Headless::CDialogResponder responder;
    responder.file = [&requests](const Platform::CFileRequest& request)
    {
        requests.push_back(request);
        return Platform::CFileAnswer{
            (std::filesystem::path(request.initialFolder) / "My Mix").string(), 0};
    };
    responder.messageBox = [&boxes](const Platform::CMessageBoxRequest& request)
    {
        boxes.push_back(request.text);
        return 1;
    };
    Platform::Headless::SetDialogResponder(responder);
    editor.GetEditor().SavePresetAs();
    CDefaultSkinEditor::Refresh();
    ASSERT_EQ(requests.size(), 1u);
    std::error_code error;
    EXPECT_TRUE(std::filesystem::equivalent(requests[0].initialFolder, folder, error))
        << requests[0].initialFolder;
    EXPECT_EQ(requests[0].fileName.find('/'), std::string::npos) << requests[0].fileName;
    EXPECT_TRUE(std::filesystem::exists(folder / "My Mix.preset"));
    EXPECT_TRUE(boxes.empty());

    std::vector<std::string> listed;
    std::function<void(const std::vector<Platform::CMenuItemView>&)> collect =
        [&](const std::vector<Platform::CMenuItemView>& items)
    {
        for (const Platform::CMenuItemView& item : items)
        {
            listed.push_back(item.text);
            collect(item.subItems);
        }
    };
    Platform::Headless::SetMenuChooser(
        [&collect](const Platform::CMenuRequest& request)
        {
            collect(request.items);
            return Platform::MenuChoice{};
        });
    editor.GetEditor().ShowPresetsMenu();
    Platform::Headless::SetMenuChooser({});
    EXPECT_NE(std::find(listed.begin(), listed.end(), "My Mix"), listed.end())
        << ::testing::PrintToString(listed);
}

// The nickname box takes no more than a receiver takes (255 bytes): typing beyond stops there,
// so that the name the box shows is the name the others see.
TEST_F(DefaultSkinTest, TheNicknameBoxTakesNoMoreThanAReceiverTakes)
{
    constexpr size_t kMostBytes = 255;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    const std::string typed(kMostBytes + 45, 'n');
    CDefaultSkinEditor::TypeIntoBoxAt(280, 29, typed.c_str());
    EXPECT_EQ(editor.GetMixerString(kNickname), typed.substr(0, kMostBytes));
    const std::vector<std::string> texts = editor.GetTextBoxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), typed.substr(0, kMostBytes)), texts.end());
}

// The texts of the shown widgets that their last drawing shortened to fit their boxes, each with
// where it is in the editor.
std::vector<std::string> FindShortenedTexts(CDefaultSkinEditor& editor)
{
    std::vector<std::string> shortened;
    for (Mirren::GUI::ILightWidget* const widget :
         editor.GetEditor().GetGUISkinWidget().GetSkinData().GetOwnedLightWidgets())
    {
        if (!widget->IsShown())
            continue;
        Mirren::Graphics::I2DGraphics* const graphics = widget->GetGraphics();
        const Mirren::Graphics::CTextDrawer* drawer =
            dynamic_cast<const Mirren::Graphics::CTextDrawer*>(graphics);
        if (auto* const control =
                dynamic_cast<Mirren::DataModel::GUIWidgets::CTextControlGraphics*>(graphics))
            drawer = &control->GetTextDrawer();
        if (drawer == nullptr || !drawer->IsTextShortened())
            continue;
        const Mirren::Core::C2DPoint at = widget->GetPositionInWindow();
        shortened.push_back("at " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    return shortened;
}

// Every page at every zoom the editor offers between 70 % and 200 %, with every bus running and
// the longest texts each shows (the longest factory preset's name, the longest route states,
// read-outs at their widest), shows each text whole. With CORVEX_TEST_PICTURES naming a folder,
// each page's picture at each zoom is written there.
TEST_F(DefaultSkinTest, EveryPageShowsItsTextsWholeAtEveryZoom)
{
    const char* const pages[] = {"inputs", "network", "bus-mix", "master-aux", "macros"};
    // A screen that holds the editor at 200 %.
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 2560, 1600}, 96);
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    const std::string preset =
        (std::filesystem::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources" / "Presets" /
         "Two Computers" / "Receive from Another Computer.preset")
            .string();
    ASSERT_TRUE(editor.GetEditor().LoadPresetFile(preset.c_str(), "Preset"));
    SetValue(editor, "dsp.input3", 8.0);
    SetValue(editor, "dsp.input128", 8.0);
    SetValue(editor, "dsp.input338", 1.0);
    // Each bus's route, as the mixer reports it: the host typed, the receiver reached or why
    // not, the sender heard or why not, and the lamps' states (1 trying, 2 connected, 3 a fault).
    struct CRoute
    {
        const char* host;
        const char* sendingTo;
        int sendState;
        const char* receivingFrom;
        int receiveState;
    };
    const CRoute routes[CNetMixer::kNetworkBussesCount] = {
        {"studio-b.local", "STAGE LEFT", 2, "STAGE RIGHT", 2},
        {"studio-c.local", "[HOST NOT FOUND]", 3, "[NOT CONNECTED]", 1},
        {"192.168.1.20", "[CONNECTING...]", 1, "[PORT IN USE]", 3},
        {"192.168.1.21", "[RECEIVER BUSY]", 1, "[NOT CONNECTED]", 1},
        {"", "[NO HOST]", 3, "DRUM ROOM", 2},
        {"studio-d.local", "[TO HOST IGNORED]", 1, "[NOT CONNECTED]", 1},
        {"", "", 0, "", 0},
    };
    auto& plug = editor.GetPlug();
    for (int bus = 0; bus < CNetMixer::kNetworkBussesCount; ++bus)
    {
        const CRoute& route = routes[bus];
        const int sends = 129 + 23 * bus + 1;
        const int receives = 129 + 23 * bus + 5;
        SetValue(editor, ("dsp.input" + std::to_string(sends)).c_str(), route.sendState != 0 ? 1.0 : 0.0);
        SetValue(editor, ("dsp.input" + std::to_string(receives)).c_str(),
                 route.receiveState != 0 ? 1.0 : 0.0);
        plug.GetInputStrings().GetFactory(10 + 2 * bus).SetValue(route.host);
        auto& strings = plug.GetOutputStrings();
        strings.GetFactory(3 * bus).SetValue(route.sendingTo);
        strings.GetFactory(3 * bus + 1).SetValue(route.receivingFrom);
        plug.GetPrivateOutputParam(CNetMixer::kFirstRouteStateOutput + 2 * bus)
            .SetValue(route.sendState);
        plug.GetPrivateOutputParam(CNetMixer::kFirstRouteStateOutput + 2 * bus + 1)
            .SetValue(route.receiveState);
        // Every other bus's read-outs at their widest texts (buffer, drops, drift, MIDI, uPnP
        // status, network latency, send latency, external address); the others' as they run.
        const bool isWidest = bus % 2 == 1;
        const int readouts = CNetMixer::kFirstBusReadoutOutput + CNetMixer::kBusReadoutsCount * bus;
        plug.GetPrivateOutputParam(readouts).SetValue(isWidest ? 200.0 : 98.0);
        plug.GetPrivateOutputParam(readouts + 1).SetValue(isWidest ? 101.0 : 0.0);
        plug.GetPrivateOutputParam(readouts + 2).SetValue(isWidest ? -1000.0 : 3.0);
        plug.GetPrivateOutputParam(readouts + 4).SetValue(isWidest ? 1.0 : 0.0);
        plug.GetPrivateOutputParam(readouts + 5).SetValue(isWidest ? -1.0 : 0.4);
        plug.GetPrivateOutputParam(CNetMixer::kFirstSendLatencyOutput + bus)
            .SetValue(isWidest ? 999.9 : 11.1);
        strings.GetFactory(3 * bus + 2).SetValue(isWidest ? "255.255.255.255" : "");
    }
    CDefaultSkinEditor::Refresh();
    const char* const folder = std::getenv("CORVEX_TEST_PICTURES");
    for (const int zoom : {70, 100, 150, 200})
    {
        SetValue(editor, "gui.zoom", zoom);
        editor.FitHostToEditor();
        for (int page = 0; page < 5; ++page)
        {
            SCOPED_TRACE(std::string(pages[page]) + " at " + std::to_string(zoom) + " %");
            SetValue(editor, "ui.page", page);
            cairo_surface_t* const shown = editor.Capture();
            ASSERT_NE(shown, nullptr);
            if (folder != nullptr)
            {
                const std::string name = std::string(folder) + "/editor-" + pages[page] + "-" +
                                         std::to_string(zoom) + ".png";
                EXPECT_TRUE(Platform::Headless::WritePng(shown, name.c_str())) << name;
            }
            cairo_surface_destroy(shown);
            const std::vector<std::string> shortened = FindShortenedTexts(editor);
            std::string where;
            for (const std::string& text : shortened)
                where += text + "\n";
            EXPECT_TRUE(shortened.empty()) << where;
        }
    }
}

// A PORT box on the Network page looks like a box to type into, and takes typing at a single
// click; a drag over it moves the port by one a pixel (a port is one of 65,536 values).
// Another mixer sends to the editor's bus 1 over loopback while the host runs the editor's
// instance: after each change of BUFFER (SMP) on the Network page, none, then 8192, then 4096, the
// receive line's LATENCY shows the delay the bus now plays with, not the one the route came up
// with. With CORVEX_TEST_PICTURES naming a folder, the page is written there at the end as
// network-latency.png.
TEST_F(DefaultSkinTest, TheNetworkPageShowsTheLatencyTheBusPlaysWith)
{
    using Mirren::Testing::CEffectTestDriver;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    const int port = Mirren::Audio::IO::TCPIO::Testing::FreePort();
    // Bus 1's rows as the host names them, one past the mixer's own indices (0 is the bypass).
    const auto busParam = [](int row) { return CNetMixer::kFirstBusParam + 1 + row; };
    constexpr int kBusses = 3;
    std::vector<std::pair<int, double>> changes = {
        {kBusses, 2.0},         {busParam(0), 1.0}, {busParam(6), port},
        {busParam(8), 0.0},     {busParam(7), 0.0}, {busParam(5), 1.0},
    };
    ASSERT_TRUE(editor.StartProcessing());

    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin other;
    CEffectTestDriver sender(other);
    Testing::SendBusOneTo(sender, port, CDefaultSkinEditor::kBlockSamples);

    auto* const mixer = dynamic_cast<CNetMixer*>(editor.GetPlug().GetCore());
    ASSERT_NE(mixer, nullptr);
    // Bus 1's receive LATENCY.
    const auto* const shown = FindShown(editor, "dsp.output0");
    ASSERT_NE(shown, nullptr);
    const double rate = CEffectTestDriver::kSampleRate;
    const auto play = [&](double seconds)
    {
        const auto period =
            std::chrono::duration<double>(CDefaultSkinEditor::kBlockSamples / rate);
        const auto start = std::chrono::steady_clock::now();
        const int blocks = static_cast<int>(seconds / period.count());
        for (int block = 0; block < blocks; ++block)
        {
            std::this_thread::sleep_until(
                start +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * block));
            sender.Process(CDefaultSkinEditor::kBlockSamples);
            ASSERT_TRUE(editor.ProcessBlock(changes));
            changes.clear();
        }
        CDefaultSkinEditor::Refresh();
    };
    // Never less than the buffer less a block; the rest is what is on its way.
    const auto isPlayingWith = [&](int buffer)
    {
        const double latency = mixer->GetReceiveFilter(0)->GetServerLatency().GetLatency();
        return latency >= buffer - CDefaultSkinEditor::kBlockSamples &&
               latency <= buffer + 4 * CDefaultSkinEditor::kBlockSamples;
    };
    double lastShown = -1.0;
    for (const int buffer : {0, 8192, 4096})
    {
        SCOPED_TRACE("buffer " + std::to_string(buffer));
        changes.emplace_back(busParam(7), buffer);
        // The route starts again with the new buffer and fills it: half a second more on an idle
        // machine, longer where a busy one holds up the sender's thread or this loop.
        play(0.5 + buffer / rate);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!isPlayingWith(buffer) && std::chrono::steady_clock::now() < deadline)
            play(0.1);
        const double latency = mixer->GetReceiveFilter(0)->GetServerLatency().GetLatency();
        {
            // Beside the plug-in's timer, which updates the outputs under this lock.
            const Mirren::Core::CScopedLock lock(&editor.GetPlug().GetOutputsLock());
            mixer->GetReceiveFilter(0)->UpdateOutputObjects();
        }
        EXPECT_GE(latency, buffer - CDefaultSkinEditor::kBlockSamples);
        EXPECT_LE(latency, buffer + 4 * CDefaultSkinEditor::kBlockSamples);
        EXPECT_NEAR(shown->GetValue(), latency / rate * 1000.0, 1e-6);
        EXPECT_NE(shown->GetValue(), lastShown);
        lastShown = shown->GetValue();
    }
    SetValue(editor, "ui.page", 1);
    WritePictureWhenAsked(editor, "network-latency.png");
}

TEST_F(DefaultSkinTest, APortBoxTakesTypingAtAClickAndADragMovesAPortAPixel)
{
    struct CPortCase
    {
        const char* name;
        int x;
        int y;
        const char* param;
    };
    // Bus 1's send port and receive port.
    const CPortCase cases[] = {
        {"send", 391, 155, "dsp.input131"},
        {"receive", 229, 193, "dsp.input135"},
    };
    for (const CPortCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::ClickAt(c.x, c.y);
        Corvex::Testing::TypeTranslated("9123");
        Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
        CDefaultSkinEditor::Refresh();
        const auto* const port = FindParam(editor, c.param);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->GetValue(), 9123.0);

        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::DragFromTo(c.x, c.y, c.x, c.y - 40);
        EXPECT_NEAR(port->GetValue(), 9163.0, 1.0);
    }
}

// A tap on a touchpad brings a button's press and its release in one event: Dropouts RESET
// fires all the same. The mixer resets on any new value of the trigger, and looks at its value
// at its next block, so each tap must leave a value other than the one before it.
TEST_F(DefaultSkinTest, ATapWhosePressAndReleaseArriveTogetherFiresReset)
{
    // Bus 1's RESET: the mixer's parameter 137, the plug-in's 138.
    constexpr int kReset = 138;
    constexpr int kResetX = 508;
    constexpr int kResetY = 193;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    MirrenExt::VST3Plugin::Testing::CEditRecorder host;
    ASSERT_EQ(editor.GetPlug().GetController().setComponentHandler(&host), Steinberg::kResultOk);
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
    double before = editor.GetPlug().GetController().getParamNormalized(kReset);
    for (int tap = 1; tap <= 3; ++tap)
    {
        SCOPED_TRACE(tap);
        static_cast<void>(host.Take());
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        Platform::Headless::MouseMove(kResetX, kResetY);
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
        CDefaultSkinEditor::Refresh();
        const double after = editor.GetPlug().GetController().getParamNormalized(kReset);
        EXPECT_NE(after, before);
        // The host hears the new value as one edit.
        const std::vector<std::string> calls = host.Take();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call)
                                { return call.rfind("perform " + std::to_string(kReset), 0) == 0; }),
                  1);
        before = after;
    }
    EXPECT_EQ(editor.GetPlug().GetController().setComponentHandler(nullptr), Steinberg::kResultOk);
}

// A click into a text box selects its text, so that what is typed then replaces it: the
// nickname's "YOUR NAME" is not kept in front of the name typed.
TEST_F(DefaultSkinTest, TypingAfterAClickIntoATextBoxReplacesItsText)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    ASSERT_EQ(editor.GetMixerString(kNickname), "YOUR NAME");
    CDefaultSkinEditor::ClickAt(280, 29);
    Corvex::Testing::TypeTranslated("Stage Left");
    Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
    CDefaultSkinEditor::Refresh();
    EXPECT_EQ(editor.GetMixerString(kNickname), "Stage Left");
}

// While the aux is off its controls are dimmed, and still take the clicks: the aux can be set up
// before it is switched on.
TEST_F(DefaultSkinTest, TheDimmedAuxControlsStillTakeClicks)
{
    constexpr int kAuxMuteX = 391;
    constexpr int kAuxMuteY = 533;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(TabX(3), kTabsY);
    ASSERT_EQ(FindParam(editor, "dsp.input338")->GetValue(), 0.0);
    CDefaultSkinEditor::ClickAt(kAuxMuteX, kAuxMuteY);
    EXPECT_EQ(FindParam(editor, "dsp.input345")->GetValue(), 1.0);
}

// A preset's load keeps the nickname and each bus's host name as they are typed, so typing them
// is no change of the preset: the preset is not marked changed. A recording file's name, which a
// preset sets, marks it.
TEST_F(DefaultSkinTest, OnlyTypingWhatAPresetSetsMarksThePresetChanged)
{
    struct CTypingCase
    {
        const char* name;
        int page;
        int x;
        int y;
        bool marks;
    };
    const CTypingCase cases[] = {
        {"nickname", 0, 280, 29, false},
        {"bus 1's host", 1, 270, 155, false},
        {"IN1's recording file", 0, 70, 623, true},
    };
    for (const CTypingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        CDefaultSkinEditor::ClickAt(TabX(c.page), kTabsY);
        ASSERT_FALSE(IsPresetMarkedChanged(editor));
        CDefaultSkinEditor::TypeIntoBoxAt(c.x, c.y, "typed");
        const std::vector<std::string> texts = editor.GetTextBoxTexts();
        ASSERT_NE(std::find(texts.begin(), texts.end(), "typed"), texts.end());
        EXPECT_EQ(IsPresetMarkedChanged(editor), c.marks);
    }
}

// The relative luminance of an opaque pixel (0xAARRGGBB), as the contrast ratio of the web's
// accessibility guidelines reckons it.
double GetRelativeLuminance(std::uint32_t pixel)
{
    const auto linear = [](std::uint32_t channel)
    {
        const double c = static_cast<double>(channel & 0xFFu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) + 0.0722 * linear(pixel);
}

// The names on every lit button, in the skin's bright text colour, stand out from the button's
// fill by a contrast of 4.5:1 at least: blue, green, and the amber, yellow and red of mute,
// solo, record and bypass.
TEST_F(DefaultSkinTest, TheNamesOnLitButtonsHaveTheContrastToBeRead)
{
    constexpr std::uint32_t kBrightText = 0xFFF2F5F8;
    struct CButtonCase
    {
        const char* name;
        int page;
        // Lit for the check (null: lit already).
        const char* param;
        // A point of the button's fill beside its name.
        int x;
        int y;
    };
    const CButtonCase cases[] = {
        {"bus 1's SEND (green)", 1, nullptr, 137, 148},
        {"bus 1's DRIFT COMP (blue)", 1, nullptr, 361, 193},
        {"Self's M (amber)", 0, "dsp.input124", 146, 584},
        {"Self's S (yellow)", 0, "dsp.input125", 186, 584},
        {"Self's REC (red)", 0, "dsp.input117", 225, 584},
        {"Self's first B (amber)", 0, "dsp.input118", 144, 302},
    };
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
    SetValue(editor, "dsp.input130", 1.0);
    ASSERT_EQ(FindParam(editor, "dsp.input137")->GetValue(), 1.0);
    for (const CButtonCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor::ClickAt(TabX(c.page), kTabsY);
        std::uint32_t unlit = 0;
        if (c.param != nullptr)
        {
            cairo_surface_t* const before = editor.Capture();
            ASSERT_NE(before, nullptr);
            unlit = Corvex::Testing::ReadImageWord(before, c.x, c.y);
            cairo_surface_destroy(before);
            SetValue(editor, c.param, 1.0);
        }
        cairo_surface_t* const shown = editor.Capture();
        ASSERT_NE(shown, nullptr);
        if (c.param != nullptr)
        {
            EXPECT_NE(Corvex::Testing::ReadImageWord(shown, c.x, c.y), unlit)
                << "the point is on the button's fill";
        }
        const double fill = GetRelativeLuminance(Corvex::Testing::ReadImageWord(shown, c.x, c.y));
        const double text = GetRelativeLuminance(kBrightText);
        EXPECT_GE((text + 0.05) / (fill + 0.05), 4.5);
        cairo_surface_destroy(shown);
    }
}

// REC is red while armed, waiting for the host to record, and lit (a deeper red, a white rim and
// a dot) while the recorder writes a take: each chain's recording output lights its own REC
// button and nothing else, and the name on it stays readable.
TEST_F(DefaultSkinTest, RecShowsArmedAndRecordingApart)
{
    constexpr std::uint32_t kBrightText = 0xFFF2F5F8;
    const struct
    {
        const char* name;
        int page;
        const char* arm;
        int recording;
    } cases[] = {
        {"IN1", 0, "dsp.input12", CNetMixer::kFirstRecordingOutput},
        {"Self", 0, "dsp.input117", CNetMixer::kFirstRecordingOutput + CNetMixer::kSelfChain},
        {"bus 1", 2, "dsp.input142",
         CNetMixer::kFirstRecordingOutput + CNetMixer::kSelfChain + 1},
        {"aux", 3, "dsp.input347", CNetMixer::kFirstRecordingOutput + CNetMixer::kAuxChain},
    };
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    SetValue(editor, "dsp.input338", 1.0);
    const char* const folder = std::getenv("CORVEX_TEST_PICTURES");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor::ClickAt(TabX(c.page), kTabsY);
        cairo_surface_t* const idle = editor.Capture();
        SetValue(editor, c.arm, 1.0);
        cairo_surface_t* const armed = editor.Capture();
        editor.GetPlug().GetPrivateOutputParam(c.recording).SetValue(1.0);
        CDefaultSkinEditor::Refresh();
        cairo_surface_t* const recording = editor.Capture();
        ASSERT_TRUE(idle != nullptr && armed != nullptr && recording != nullptr);
        // The pixels that change between two pictures, as a box (left, top, right, bottom).
        const auto changed = [](cairo_surface_t* a, cairo_surface_t* b)
        {
            int box[4] = {cairo_image_surface_get_width(a), cairo_image_surface_get_height(a), -1,
                          -1};
            for (int y = 0; y < cairo_image_surface_get_height(a); ++y)
                for (int x = 0; x < cairo_image_surface_get_width(a); ++x)
                {
                    if (Corvex::Testing::ReadImageWord(a, x, y) ==
                        Corvex::Testing::ReadImageWord(b, x, y))
                        continue;
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
            return std::vector<int>(box, box + 4);
        };
        const std::vector<int> button = changed(idle, armed);
        ASSERT_GE(button[2], button[0]) << "arming shows";
        EXPECT_LE(button[2] - button[0], 36);
        EXPECT_LE(button[3] - button[1], 18);
        const std::vector<int> lit = changed(armed, recording);
        ASSERT_GE(lit[2], lit[0]) << "recording shows";
        EXPECT_GE(lit[0], button[0]);
        EXPECT_GE(lit[1], button[1]);
        EXPECT_LE(lit[2], button[2]);
        EXPECT_LE(lit[3], button[3]);
        // The fill right of the name, in both looks.
        const int x = button[2] - 4;
        const int y = (button[1] + button[3]) / 2;
        const std::uint32_t fill = Corvex::Testing::ReadImageWord(recording, x, y);
        EXPECT_NE(fill, Corvex::Testing::ReadImageWord(armed, x, y));
        EXPECT_GE((GetRelativeLuminance(kBrightText) + 0.05) / (GetRelativeLuminance(fill) + 0.05),
                  4.5);
        cairo_surface_destroy(idle);
        cairo_surface_destroy(armed);
        cairo_surface_destroy(recording);
        editor.GetPlug().GetPrivateOutputParam(c.recording).SetValue(0.0);
        SetValue(editor, c.arm, 0.0);
    }
    if (folder == nullptr)
        return;
    // IN1 armed and waiting beside Self recording.
    CDefaultSkinEditor::ClickAt(TabX(0), kTabsY);
    SetValue(editor, cases[0].arm, 1.0);
    SetValue(editor, cases[1].arm, 1.0);
    editor.GetPlug().GetPrivateOutputParam(cases[1].recording).SetValue(1.0);
    CDefaultSkinEditor::Refresh();
    cairo_surface_t* const shown = editor.Capture();
    ASSERT_NE(shown, nullptr);
    const std::string name = std::string(folder) + "/editor-recording.png";
    EXPECT_TRUE(Platform::Headless::WritePng(shown, name.c_str())) << name;
    cairo_surface_destroy(shown);
}

// The routes panel of the Master & Aux page lists the network busses that run, as many as
// "Busses" says (the Self bus apart), and no more.
TEST_F(DefaultSkinTest, TheRoutesPanelListsTheBussesThatRun)
{
    // A point of the lit "→ MASTER" fill of bus k's row (k from 1), above its name.
    constexpr int kMasterX = 656;
    const auto rowY = [](int bus) { return 170 + 28 * (bus - 1); };
    constexpr std::uint32_t kLitBlue = 0xFF2B6E9E;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(TabX(3), kTabsY);
    for (const int busses : {2, 5, 8})
    {
        SCOPED_TRACE(busses);
        SetValue(editor, "dsp.input128", busses);
        cairo_surface_t* const shown = editor.Capture();
        ASSERT_NE(shown, nullptr);
        for (int bus = 1; bus < CNetMixer::kNetworkBussesCount + 1; ++bus)
        {
            const std::uint32_t pixel = Corvex::Testing::ReadImageWord(shown, kMasterX, rowY(bus));
            EXPECT_EQ(pixel == kLitBlue, bus < busses) << "bus " << bus;
        }
        cairo_surface_destroy(shown);
    }
}

} // namespace
} // namespace PluginsFilters
