// The product's editor with the default skin on the headless desktop, as a musician edits and
// undoes: Undo keeps who the instance is (its nickname, each bus's host name) and the route goes
// where the host box and the saved state say; a choice from a drop-down list marks the preset
// changed and is an undo step of its own; Escape takes back what was typed into the nickname and
// host boxes; the wheel turns what is under the pointer wherever the keyboard's focus is.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Platform/Focus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace PluginsFilters
{
namespace DefaultSkinUndoTestLocal
{

using Testing::CDefaultSkinEditor;

// The tabs' row and the middle of tab k (the pages are numbered from 0).
constexpr int kTabsY = 63;
int TabX(int page)
{
    constexpr int kTabWidth = 150;
    return kTabWidth * page + kTabWidth / 2;
}

// The header's PRESETS button.
constexpr Mirren::Core::C2DPoint kPresetsButton{696, 24};

class DefaultSkinUndoTest : public Testing::CDefaultSkinTestBase
{
protected:
    using Param = Mirren::AppEngine::ISkinModel::Param;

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
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.Open());
        Mirren::Serialization::IHistoryManager* const history =
            editor.GetEditor().GetConnections().historyManager;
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

} // namespace DefaultSkinUndoTestLocal
} // namespace PluginsFilters
