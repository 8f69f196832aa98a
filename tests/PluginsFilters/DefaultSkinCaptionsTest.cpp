// The default skin's captions stand level on the Network page: two captions of a bus's line start
// at the same height, whatever the control under each is.
#include "tests/PluginsFilters/DefaultSkinEditor.h"
#include "tests/PluginsFilters/DefaultSkinPlaces.h"

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/Graphics/TextDrawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsFilters
{
namespace DefaultSkinCaptionsTestLocal
{

using Mirren::GUI::ILightWidget;
using Testing::CDefaultSkinEditor;

// The skin's captions: one line of text 13 pixels high (at 100 %) in the dim text colour.
constexpr int kCaptionHeight = 13;
const Mirren::Core::CColor kCaptionColor{0x8A, 0x96, 0xA3};

class DefaultSkinCaptionsTest : public Testing::CDefaultSkinTestBase
{
protected:
    static void SetValue(CDefaultSkinEditor& editor, const char* id, double value)
    {
        auto* const param = editor.GetEditor()
                                .GetGUISkinWidget()
                                .GetSkinData()
                                .GetSkinModel()
                                ->GetObjects()
                                .GetTypedObject<Mirren::AppEngine::ISkinModel::Param>(id, false);
        ASSERT_NE(param, nullptr) << id;
        param->BeginCapture();
        param->SetValue(value);
        param->EndCapture();
        CDefaultSkinEditor::Refresh();
    }
};

bool IsShownInTree(ILightWidget& widget)
{
    for (ILightWidget* inside = &widget; inside != nullptr; inside = inside->GetParent())
        if (!inside->IsShown())
            return false;
    return true;
}

struct CCaptionBox
{
    int x;
    int top;
};

// Where the shown page's captions stand.
std::vector<CCaptionBox> FindCaptions(CDefaultSkinEditor& editor)
{
    std::vector<CCaptionBox> captions;
    for (ILightWidget* const widget :
         editor.GetEditor().GetGUISkinWidget().GetSkinData().GetOwnedLightWidgets())
    {
        const auto* const drawer =
            dynamic_cast<const Mirren::Graphics::CTextDrawer*>(widget->GetGraphics());
        if (drawer == nullptr || drawer->GetTextColor() != kCaptionColor ||
            widget->GetSize().height != kCaptionHeight || !IsShownInTree(*widget))
            continue;
        const Mirren::Core::C2DPoint at = widget->GetPositionInWindow();
        captions.push_back({at.x, at.y});
    }
    return captions;
}

// With every bus running, the captions of each bus's two lines on the Network page (the sending
// line and the receiving line, right of SEND and RECEIVE) stand level: two of them that share a
// line start at the same height, whatever the control under each is (a box, a button, a lamp).
TEST_F(DefaultSkinCaptionsTest, TheCaptionsOfABusLineStartAtOneHeight)
{
    // Where the busses' lines begin on the Network page, right of the bus's name and its SEND and
    // RECEIVE buttons, and below the page's own line.
    constexpr int kLinesLeft = 200;
    constexpr int kBussesTop = 130;
    CDefaultSkinEditor editor(home);
    ASSERT_TRUE(editor.IsReady());
    ASSERT_TRUE(editor.Open());
    CDefaultSkinEditor::ClickAt(Testing::TabX(1), Testing::kTabsY);
    SetValue(editor, "dsp.input128", 8.0);
    std::vector<CCaptionBox> captions;
    for (const CCaptionBox& caption : FindCaptions(editor))
        if (caption.x >= kLinesLeft && caption.top >= kBussesTop)
            captions.push_back(caption);
    // Two lines of seven or more captions for each of the seven busses.
    EXPECT_GE(captions.size(), 7u * 2 * 7);
    // Each caption that starts below another of its line, with where that line starts.
    std::string uneven;
    for (const CCaptionBox& caption : captions)
    {
        int lineTop = caption.top;
        for (const CCaptionBox& other : captions)
            if (other.top < lineTop && caption.top < other.top + kCaptionHeight)
                lineTop = other.top;
        if (lineTop != caption.top)
            uneven += "at " + std::to_string(caption.x) + "," + std::to_string(caption.top) +
                      ", its line's captions at " + std::to_string(lineTop) + "\n";
    }
    EXPECT_TRUE(uneven.empty()) << uneven;
}

} // namespace DefaultSkinCaptionsTestLocal
} // namespace PluginsFilters
