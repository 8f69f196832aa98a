// The product's editor with the default skin on the headless desktop, closed by its host in the
// middle of what a musician does: with the keyboard's focus in a text box, a box open to type a
// value into, a fader held, a menu open, a wheel's turn still counting. Whatever was going on
// ends with the window (the host hears the end of every edit it heard begin); the editor opened
// again records changes as before, and Undo and Redo take them back and give them again,
// however often it is closed and opened.
#include "tests/PluginsFilters/DefaultSkinEditor.h"
#include "tests/PluginsFilters/DefaultSkinPlaces.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"
#include "Platform/Mouse.h"

#include "tests/MirrenExt/VST3Plugin/VST3HostRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace DefaultSkinClosingTestLocal
{

using Testing::CDefaultSkinEditor;
using Testing::kBusOneHostBox;
using Testing::kBusOnePortField;
using Testing::kNicknameBox;
using Testing::kPresetsButton;
using Testing::kTabsY;
using Testing::TabX;

// IN1's TRIM knob and fader on the Inputs page (page 0).
constexpr Mirren::Core::C2DPoint kTrimKnob{40, 238};
constexpr const char* kFader = "dsp.input14";
constexpr int kFaderX = 60;
constexpr int kFaderY = 430;

using Param = Mirren::AppEngine::ISkinModel::Param;

Mirren::AppEngine::CGUISkinData& SkinData(CDefaultSkinEditor& editor)
{
    return editor.GetEditor().GetGUISkinWidget().GetSkinData();
}
Param* FindParam(CDefaultSkinEditor& editor, const char* id)
{
    return SkinData(editor).GetSkinModel()->GetObjects().GetTypedObject<Param>(id, false);
}
// The preset's changed mark the header shows.
bool IsPresetMarkedChanged(CDefaultSkinEditor& editor)
{
    const auto* const modified =
        SkinData(editor)
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<Mirren::AppEngine::ISkinModel::ConstParam>("current_preset.modified",
                                                                       false);
    EXPECT_NE(modified, nullptr);
    return modified != nullptr && modified->GetValue() != 0.0;
}
// The middle of the shown drop-down list of that parameter, on the screen; (-1, -1) when the
// page shows none.
Mirren::Core::C2DPoint FindMenuOf(CDefaultSkinEditor& editor, const char* id)
{
    const Param* const param = FindParam(editor, id);
    for (Mirren::GUI::ILightWidget* const widget : SkinData(editor).GetOwnedLightWidgets())
    {
        auto* const menu =
            dynamic_cast<Mirren::DataModel::GUIWidgets::CGUIInvisibleParamDropDownList*>(widget);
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
// The parameters whose edits the host was told of and whose end it was not told of, by id, in
// the calls a host's recorder took.
std::vector<std::string> FindEditsLeftOpen(const std::vector<std::string>& calls)
{
    std::map<std::string, int> open;
    for (const std::string& call : calls)
    {
        std::istringstream words(call);
        std::string kind;
        std::string id;
        words >> kind >> id;
        if (kind == "begin")
            ++open[id];
        else if (kind == "end")
            --open[id];
    }
    std::vector<std::string> left;
    for (const auto& [id, count] : open)
        if (count != 0)
            left.push_back(id);
    return left;
}
// A pause longer than a double click's, so that the next click is a click of its own.
void PauseBetweenClicks()
{
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
}
// Clicks at that point; the menu that opens is open when the host closes the editor, and closes
// with nothing chosen.
void CloseWhileTheMenuAtIsOpen(CDefaultSkinEditor& editor, Mirren::Core::C2DPoint at)
{
    bool wasOpen = false;
    Platform::Headless::SetMenuChooser(
        [&editor, &wasOpen](const Platform::CMenuRequest&)
        {
            wasOpen = true;
            editor.GetEditor().Close();
            return Platform::MenuChoice();
        });
    CDefaultSkinEditor::ClickAt(at.x, at.y);
    Platform::Headless::SetMenuChooser({});
    EXPECT_TRUE(wasOpen);
}

class DefaultSkinClosingTest : public Testing::CDefaultSkinTestBase
{
protected:
    // Opens an editor, lets leave start something, closes the editor (the host hears the end of
    // every edit it heard begin), then twice: opens it again, moves IN1's fader, and undoes and
    // redoes the move.
    void CheckUndoAfterClosing(const std::function<void(CDefaultSkinEditor&)>& leave)
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        Mirren::Serialization::IHistoryManager* const history = editor.GetHistory();
        ASSERT_NE(history, nullptr);
        MirrenExt::VST3Plugin::Testing::CEditRecorder host;
        ASSERT_EQ(editor.GetPlug().GetController().setComponentHandler(&host),
                  Steinberg::kResultOk);
        leave(editor);
        editor.GetEditor().Close();
        CDefaultSkinEditor::Refresh();
        EXPECT_EQ(FindEditsLeftOpen(host.Take()), std::vector<std::string>());
        // The rest of the input goes to the host's window: a held button comes up.
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
        CDefaultSkinEditor::Refresh();
        for (int opening = 1; opening <= 2; ++opening)
        {
            SCOPED_TRACE("opened again, time " + std::to_string(opening));
            ASSERT_TRUE(editor.Reopen());
            EXPECT_FALSE(SkinData(editor).IsCaptured());
            CDefaultSkinEditor::ClickAt(TabX(0), kTabsY);
            const Param* const fader = FindParam(editor, kFader);
            ASSERT_NE(fader, nullptr);
            const double before = fader->GetValue();
            PauseBetweenClicks();
            CDefaultSkinEditor::DragFromTo(kFaderX, kFaderY, kFaderX, kFaderY + 30 * opening);
            const double moved = fader->GetValue();
            ASSERT_NE(moved, before);
            EXPECT_FALSE(SkinData(editor).IsCaptured());
            EXPECT_TRUE(IsPresetMarkedChanged(editor));
            ASSERT_TRUE(history->CanUndo());
            ASSERT_TRUE(history->Undo());
            CDefaultSkinEditor::Refresh();
            EXPECT_EQ(fader->GetValue(), before);
            ASSERT_TRUE(history->CanRedo());
            ASSERT_TRUE(history->Redo());
            CDefaultSkinEditor::Refresh();
            EXPECT_EQ(fader->GetValue(), moved);
        }
        EXPECT_EQ(FindEditsLeftOpen(host.Take()), std::vector<std::string>());
        EXPECT_EQ(editor.GetPlug().GetController().setComponentHandler(nullptr),
                  Steinberg::kResultOk);
    }
};

// What was going on when the host closed the editor: it ends with the editor's window. The
// editor, opened and closed again twice, records a fader's move each time as one undo step,
// marks the preset changed, and Undo and Redo take the move back and give it again.
TEST_F(DefaultSkinClosingTest, UndoOutlivesWhateverWasGoingOnWhenTheEditorClosed)
{
    struct CClosingCase
    {
        const char* name;
        // Leaves something going on in the open editor; closes it itself where the host closes
        // it from inside what goes on (a menu's loop).
        std::function<void(CDefaultSkinEditor&)> leave;
    };
    const CClosingCase cases[] = {
        {"the focus in NICKNAME",
         [](CDefaultSkinEditor&) { CDefaultSkinEditor::ClickAt(kNicknameBox.x, kNicknameBox.y); }},
        {"NICKNAME typed and taken with Return, the focus still in it",
         [](CDefaultSkinEditor&)
         { CDefaultSkinEditor::TypeIntoBoxAt(kNicknameBox.x, kNicknameBox.y, "Stage"); }},
        {"NICKNAME typed and not taken",
         [](CDefaultSkinEditor&)
         {
             CDefaultSkinEditor::ClickAt(kNicknameBox.x, kNicknameBox.y);
             Corvex::Testing::TypeTranslated("Stage");
         }},
        {"the focus in bus 1's TO HOST",
         [](CDefaultSkinEditor&)
         {
             CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
             PauseBetweenClicks();
             CDefaultSkinEditor::ClickAt(kBusOneHostBox.x, kBusOneHostBox.y);
         }},
        {"bus 1's send PORT typed and taken",
         [](CDefaultSkinEditor&)
         {
             CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
             PauseBetweenClicks();
             CDefaultSkinEditor::ClickAt(kBusOnePortField.x, kBusOnePortField.y);
             Corvex::Testing::TypeTranslated("9123");
             Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
             CDefaultSkinEditor::Refresh();
         }},
        {"a box open to type bus 1's send PORT into",
         [](CDefaultSkinEditor&)
         {
             CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
             PauseBetweenClicks();
             CDefaultSkinEditor::ClickAt(kBusOnePortField.x, kBusOnePortField.y);
             Corvex::Testing::TypeTranslated("9123");
         }},
        {"IN1's fader held in the middle of a drag",
         [](CDefaultSkinEditor&)
         {
             PauseBetweenClicks();
             Platform::Headless::MouseMove(kFaderX, kFaderY);
             Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
             Platform::Headless::Pump();
             for (int y = kFaderY + 10; y <= kFaderY + 40; y += 10)
             {
                 Platform::Headless::MouseMove(kFaderX, y);
                 Platform::Headless::Pump();
             }
         }},
        {"IN1's TRIM turned by the wheel a moment before",
         [](CDefaultSkinEditor&)
         {
             Platform::Headless::MouseMove(kTrimKnob.x, kTrimKnob.y);
             Platform::Headless::Wheel(Platform::kWheelDelta);
             Platform::Headless::Pump();
         }},
        {"the PRESETS menu open",
         [](CDefaultSkinEditor& editor) { CloseWhileTheMenuAtIsOpen(editor, kPresetsButton); }},
        {"RESAMPLING's list open",
         [](CDefaultSkinEditor& editor)
         {
             CDefaultSkinEditor::ClickAt(TabX(1), kTabsY);
             PauseBetweenClicks();
             CloseWhileTheMenuAtIsOpen(editor, FindMenuOf(editor, "dsp.input127"));
         }},
    };
    for (const CClosingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CheckUndoAfterClosing(c.leave);
    }
}

} // namespace DefaultSkinClosingTestLocal
} // namespace PluginsFilters
