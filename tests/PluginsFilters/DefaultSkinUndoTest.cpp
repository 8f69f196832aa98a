// The product's editor with the default skin on the headless desktop, as a musician edits and
// undoes: Undo keeps who the instance is (its nickname, each bus's host name) and the route goes
// where the host box and the saved state say; a choice from a drop-down list marks the preset
// changed and is an undo step of its own; Escape takes back what was typed into the nickname and
// host boxes; the wheel turns what is under the pointer wherever the keyboard's focus is.
#include "tests/PluginsFilters/DefaultSkinEditor.h"
#include "tests/PluginsFilters/DefaultSkinPlaces.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Platform/Focus.h"
#include "Platform/Mouse.h"
#include "PluginsFilters/NetMixer.h"
#include "PluginsFilters/NetMixerPlugin.h"

#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/PluginsFilters/NetMixerTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters
{
namespace DefaultSkinUndoTestLocal
{

using Testing::CDefaultSkinEditor;
using Testing::kBusOneHostBox;
using Testing::kBusOnePortField;
using Testing::kNicknameBox;
using Testing::kPresetsButton;
using Testing::kTabsY;
using Testing::TabX;

// Bus 1's SEND switch beside its TO HOST box, and the mixer's strings the NICKNAME and TO HOST
// boxes show.
constexpr Mirren::Core::C2DPoint kBusOneSend{155, 155};
constexpr int kNickname = 9;
constexpr int kBusOneHost = 10;
// IN1's fader (the plug-in's parameter 14) on the Inputs page, and a drag that moves it.
constexpr const char* kFader = "dsp.input14";
void MoveTheFader()
{
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    CDefaultSkinEditor::DragFromTo(60, 430, 60, 500);
}

class DefaultSkinUndoTest : public Testing::CDefaultSkinTestBase
{
protected:
    using Param = Mirren::AppEngine::ISkinModel::Param;

    // Whether the instance was made and its editor opened.
    static bool Opens(CDefaultSkinEditor& editor) { return editor.IsReady() && editor.Open(); }
    static Mirren::AppEngine::ISkinModel& Model(CDefaultSkinEditor& editor)
    {
        return *editor.GetEditor().GetGUISkinWidget().GetSkinData().GetSkinModel();
    }
    static Param* FindParam(CDefaultSkinEditor& editor, const char* id)
    {
        return Model(editor).GetObjects().GetTypedObject<Param>(id, false);
    }
    // The preset's changed mark the header shows.
    static bool IsPresetMarkedChanged(CDefaultSkinEditor& editor)
    {
        const auto* const modified =
            Model(editor).GetObjects().GetTypedObject<Mirren::AppEngine::ISkinModel::ConstParam>(
                "current_preset.modified", false);
        EXPECT_NE(modified, nullptr);
        return modified != nullptr && modified->GetValue() != 0.0;
    }
    // The middle of the shown drop-down list of that parameter, on the screen; (-1, -1) when the
    // page shows none.
    static Mirren::Core::C2DPoint FindMenuOf(CDefaultSkinEditor& editor, const char* id)
    {
        const Param* const param = FindParam(editor, id);
        for (Mirren::GUI::ILightWidget* const widget :
             editor.GetEditor().GetGUISkinWidget().GetSkinData().GetOwnedLightWidgets())
        {
            auto* const menu =
                dynamic_cast<Mirren::DataModel::GUIWidgets::CGUIInvisibleParamDropDownList*>(
                    widget);
            if (menu == nullptr || !menu->IsShown() || param == nullptr ||
                menu->GetParamControl().GetParam() != param)
                continue;
            Mirren::Core::C2DPoint at;
            menu->GetScreenPosition(at);
            const Mirren::Core::C2DSize size = menu->GetSize();
            return {at.x + size.width / 2, at.y + size.height / 2};
        }
        return {-1, -1};
    }
    // Whether a box of the editor shows that text.
    static bool IsShownInABox(CDefaultSkinEditor& editor, const std::string& text)
    {
        const std::vector<std::string> texts = editor.GetTextBoxTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The mixer's string of that index in the state the host saves now, read by a new instance.
    std::string GetSavedString(CDefaultSkinEditor& editor, int index)
    {
        Steinberg::MemoryStream state;
        EXPECT_TRUE(editor.SaveState(state));
        CDefaultSkinEditor reopened(home);
        EXPECT_TRUE(reopened.IsReady());
        EXPECT_TRUE(reopened.LoadState(state));
        return reopened.GetMixerString(index);
    }
    // Clicks at that point and answers the menu that opens with the item of these labels. The
    // menu takes the keyboard's focus while it is open, as the desktop's menus do.
    static void ChooseFromMenuAt(Mirren::Core::C2DPoint at, const std::vector<std::string>& labels)
    {
        Platform::Headless::SetMenuChooser(
            [&labels](const Platform::CMenuRequest& request)
            {
                Platform::SetFocus(Platform::kNoWindow);
                return Platform::Headless::FindMenuChoice(request.items, labels);
            });
        CDefaultSkinEditor::ClickAt(at.x, at.y);
        Platform::Headless::SetMenuChooser({});
    }
};

// After a factory preset's load, a choice from a drop-down list (RESAMPLING, a bus's COMPRESSION)
// marks the preset changed and is one undo step: Undo gives the preset's own choice back, the
// mark goes, and Redo gives the musician's choice again.
TEST_F(DefaultSkinUndoTest, AChoiceFromADropDownListIsAChangeAndAnUndoStep)
{
    struct CChoiceCase
    {
        const char* name;
        const char* param;
        const char* label;
    };
    const CChoiceCase cases[] = {
        {"RESAMPLING", "dsp.input127", "Medium"},
        {"bus 1's COMPRESSION", "dsp.input133", "Lossy HD"},
    };
    for (const CChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(Opens(editor));
        Mirren::Serialization::IHistoryManager* const history = editor.GetHistory();
        ASSERT_NE(history, nullptr);
        ChooseFromMenuAt(kPresetsButton, {"Two Computers", "Send to Another Computer"});
        CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
        ASSERT_FALSE(IsPresetMarkedChanged(editor));
        const Param* const param = FindParam(editor, c.param);
        ASSERT_NE(param, nullptr);
        const double presets = param->GetValue();

        ChooseFromMenuAt(FindMenuOf(editor, c.param), {c.label});
        const double chosen = param->GetValue();
        ASSERT_NE(chosen, presets);
        EXPECT_TRUE(IsPresetMarkedChanged(editor));

        ASSERT_TRUE(history->Undo());
        CDefaultSkinEditor::Refresh();
        EXPECT_EQ(param->GetValue(), presets);
        EXPECT_FALSE(IsPresetMarkedChanged(editor));
        ASSERT_TRUE(history->Redo());
        CDefaultSkinEditor::Refresh();
        EXPECT_EQ(param->GetValue(), chosen);
        EXPECT_TRUE(IsPresetMarkedChanged(editor));
    }
}

// The nickname typed before a fader's move stays through the Undo of that move and its Redo, in
// the mixer, in its box and in the state the host saves.
TEST_F(DefaultSkinUndoTest, UndoKeepsTheNicknameTyped)
{
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(Opens(editor));
    Mirren::Serialization::IHistoryManager* const history = editor.GetHistory();
    ASSERT_NE(history, nullptr);
    const Param* const fader = FindParam(editor, kFader);
    ASSERT_NE(fader, nullptr);
    const double before = fader->GetValue();
    CDefaultSkinEditor::TypeIntoBoxAt(kNicknameBox.x, kNicknameBox.y, "Stage");
    ASSERT_EQ(editor.GetMixerString(kNickname), "Stage");
    MoveTheFader();
    const double moved = fader->GetValue();
    ASSERT_NE(moved, before);

    ASSERT_TRUE(history->Undo());
    CDefaultSkinEditor::Refresh();
    EXPECT_EQ(fader->GetValue(), before);
    EXPECT_EQ(editor.GetMixerString(kNickname), "Stage");
    EXPECT_TRUE(IsShownInABox(editor, "Stage"));
    EXPECT_EQ(GetSavedString(editor, kNickname), "Stage");
    ASSERT_TRUE(history->Redo());
    CDefaultSkinEditor::Refresh();
    EXPECT_EQ(fader->GetValue(), moved);
    EXPECT_EQ(editor.GetMixerString(kNickname), "Stage");
}

// A bus sends to a receiver of this computer after its TO HOST was changed from a name that
// resolves nowhere to the receiver's address; then IN1's fader moves and Undo runs. Kept by
// presets and undo steps (as it comes), the host name stays and the audio keeps going to the
// receiver; unlocked by the user, its change is an undo step of its own, which a second Undo
// takes back, and the route follows. Either way the route goes where the box and the state say.
TEST_F(DefaultSkinUndoTest, TheRouteGoesWhereTheHostBoxAndTheSavedStateSayAfterUndo)
{
    using Mirren::Testing::CEffectTestDriver;
    constexpr const char* kNowhere = "no..such..host";
    constexpr const char* kReceiverAddress = "127.0.0.1";
    // What bus 1's SENDING TO reads with the receiver reached: its nickname, as it comes.
    constexpr const char* kReceiverName = "YOUR NAME";
    struct CRouteCase
    {
        const char* name;
        bool isLocked;
        int undos;
        const char* host;
        const char* sendingTo;
    };
    using Mirren::Audio::DSP::Filters::CNetworkClientFilter;
    constexpr const char* kNotFound = CNetworkClientFilter::kHostNotFound;
    const CRouteCase cases[] = {
        {"kept by undo steps", true, 1, kReceiverAddress, kReceiverName},
        {"unlocked", false, 2, kNowhere, kNotFound},
    };
    for (const CRouteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(Opens(editor));
        Mirren::Serialization::IHistoryManager* const history = editor.GetHistory();
        ASSERT_NE(history, nullptr);
        if (!c.isLocked)
        {
            const auto locked = Mirren::DataModel::GetLockedEntry(
                editor.GetPlug().GetInputStrings().GetFactory(kBusOneHost).GetInfo().GetMetadata());
            ASSERT_NE(locked, nullptr);
            locked->SetValue(0.0);
        }
        const int port = Mirren::Audio::IO::TCPIO::Testing::FreePort();
        Testing::CTemporaryDocuments documents;
        CNetMixerPlugin other;
        CEffectTestDriver receiver(other);
        receiver.Initialize(4, 4, CDefaultSkinEditor::kBlockSamples);
        receiver.SetParam(CNetMixer::kFirstBusParam, 1.0);
        receiver.SetParam(CNetMixer::kFirstBusParam + 6, port);
        receiver.SetParam(CNetMixer::kFirstBusParam + 5, 1.0);
        ASSERT_TRUE(editor.StartProcessing());
        auto* const mixer = dynamic_cast<CNetMixer*>(editor.GetPlug().GetCore());
        ASSERT_NE(mixer, nullptr);
        // Plays both instances for at least the time given and then until bus 1's SENDING TO
        // reads text, for at most ten seconds in all; what it reads last.
        const auto playUntil = [&](const std::string& text,
                                   std::chrono::milliseconds atLeast = std::chrono::milliseconds(0))
        {
            std::string shown;
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() < start + std::chrono::seconds(10))
            {
                receiver.Process(CDefaultSkinEditor::kBlockSamples);
                EXPECT_TRUE(editor.ProcessBlock());
                {
                    // Beside the plug-in's timer, which updates the outputs under this lock.
                    const Mirren::Core::CScopedLock lock(&editor.GetPlug().GetOutputsLock());
                    mixer->GetSendFilter(0)->UpdateOutputObjects();
                    shown = mixer->GetSendFilter(0)->GetOutputStringsValues().GetAt(0);
                }
                if (shown == text && std::chrono::steady_clock::now() >= start + atLeast)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return shown;
        };
        // Bus 1 set up on the Network page as a musician does, each an undo step: SCOPE
        // Network, the receiver's PORT typed, SEND on.
        CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
        ChooseFromMenuAt(FindMenuOf(editor, "dsp.input129"), {"Network"});
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::ClickAt(kBusOnePortField.x, kBusOnePortField.y);
        Corvex::Testing::TypeTranslated(std::to_string(port).c_str());
        Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
        Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        CDefaultSkinEditor::ClickAt(kBusOneSend.x, kBusOneSend.y);
        ASSERT_EQ(FindParam(editor, "dsp.input131")->GetValue(), port);
        ASSERT_EQ(FindParam(editor, "dsp.input130")->GetValue(), 1.0);
        ASSERT_EQ(playUntil(CNetworkClientFilter::kNoHost), CNetworkClientFilter::kNoHost);
        CDefaultSkinEditor::TypeIntoBoxAt(kBusOneHostBox.x, kBusOneHostBox.y, kNowhere);
        ASSERT_EQ(playUntil(kNotFound), kNotFound);
        CDefaultSkinEditor::TypeIntoBoxAt(kBusOneHostBox.x, kBusOneHostBox.y, kReceiverAddress);
        ASSERT_EQ(playUntil(kReceiverName), kReceiverName);
        CDefaultSkinEditor::ClickAt(TabX(0), kTabsY);
        const Param* const fader = FindParam(editor, kFader);
        ASSERT_NE(fader, nullptr);
        const double before = fader->GetValue();
        MoveTheFader();
        ASSERT_NE(fader->GetValue(), before);

        for (int undo = 0; undo < c.undos; ++undo)
            ASSERT_TRUE(history->Undo());
        CDefaultSkinEditor::Refresh();
        EXPECT_EQ(fader->GetValue(), before);
        CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
        EXPECT_TRUE(IsShownInABox(editor, c.host));
        EXPECT_EQ(editor.GetMixerString(kBusOneHost), c.host);
        EXPECT_EQ(GetSavedString(editor, kBusOneHost), c.host);
        // Long enough for a route to find a host name missing (within a second) or to reach
        // the receiver.
        EXPECT_EQ(playUntil(c.sendingTo, std::chrono::milliseconds(1500)), c.sendingTo);
    }
}

// Escape in the NICKNAME or a TO HOST box takes back what was typed: the box shows the text it
// had, the mixer keeps it, and neither a click elsewhere nor Tab afterwards takes the typing.
TEST_F(DefaultSkinUndoTest, EscapeTakesBackWhatWasTypedIntoTheNicknameAndHostBoxes)
{
    struct CBoxCase
    {
        const char* name;
        int page;
        Mirren::Core::C2DPoint box;
        int string;
    };
    const CBoxCase boxes[] = {
        {"NICKNAME", 0, kNicknameBox, kNickname},
        {"bus 1's TO HOST", 1, kBusOneHostBox, kBusOneHost},
    };
    const std::pair<const char*, std::function<void(int page)>> afterwards[] = {
        {"a click elsewhere", [](int page) { CDefaultSkinEditor::ClickAt(TabX(page), kTabsY); }},
        {"Tab", [](int) { Corvex::Testing::PressKeyTranslated(Platform::Vk::Tab); }},
    };
    for (const CBoxCase& c : boxes)
        for (const auto& [then, finish] : afterwards)
        {
            SCOPED_TRACE(std::string(c.name) + ", then " + then);
            CDefaultSkinEditor editor(home);
            ASSERT_TRUE(Opens(editor));
            CDefaultSkinEditor::ClickAt(TabX(c.page), kTabsY);
            const std::string was = editor.GetMixerString(c.string);
            CDefaultSkinEditor::ClickAt(c.box.x, c.box.y);
            Corvex::Testing::TypeTranslated("Typed");
            ASSERT_TRUE(IsShownInABox(editor, "Typed"));
            Corvex::Testing::PressKeyTranslated(Platform::Vk::Escape);
            CDefaultSkinEditor::Refresh();
            EXPECT_FALSE(IsShownInABox(editor, "Typed"));
            finish(c.page);
            CDefaultSkinEditor::Refresh();
            EXPECT_EQ(editor.GetMixerString(c.string), was);
            EXPECT_FALSE(IsShownInABox(editor, "Typed"));
        }
}

// The wheel over a knob turns it while the keyboard's focus is elsewhere: in the NICKNAME box, or
// in another window (the host's own, say) before anything in the editor was clicked.
TEST_F(DefaultSkinUndoTest, TheWheelTurnsTheKnobUnderThePointerWhereverTheFocusIs)
{
    // IN1's TRIM knob on the Inputs page.
    constexpr const char* kTrim = "dsp.input7";
    constexpr int kTrimX = 40;
    constexpr int kTrimY = 238;
    for (const bool isInTheNickname : {true, false})
    {
        SCOPED_TRACE(isInTheNickname ? "focus in NICKNAME" : "focus in another window");
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        Corvex::Testing::CHeadlessEditorHostWindow other;
        other.SetPosition({Testing::kDefaultSkinWidth + 20, 0});
        other.SetSize({100, 100});
        ASSERT_TRUE(other.Create(Platform::kNoWindow));
        ASSERT_TRUE(editor.Open());
        if (isInTheNickname)
            CDefaultSkinEditor::ClickAt(kNicknameBox.x, kNicknameBox.y);
        else
            Platform::SetFocus(other.GetNativeHandle());
        const Param* const trim = FindParam(editor, kTrim);
        ASSERT_NE(trim, nullptr);
        const double before = trim->GetValue();
        Platform::Headless::MouseMove(kTrimX, kTrimY);
        Platform::Headless::Wheel(Platform::kWheelDelta);
        CDefaultSkinEditor::Refresh();
        EXPECT_NE(trim->GetValue(), before);
        other.Destroy();
    }
}

} // namespace DefaultSkinUndoTestLocal
} // namespace PluginsFilters
