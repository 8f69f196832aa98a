// The parameter text widget on the headless desktop: it shows and follows its parameter, is bound
// later through its viewer, takes no mouse input (clicks reach the widget below), lets go of its
// parameter when destroyed, and looks as its reference.
#include "Mirren/DataModel/GUIWidgets/GUIParamTextWidget.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DSize;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;

// Counts the button events a widget hears.
class CTextWidgetButtonCounter final : public Core::TIArgCommand<const GUI::IMouseEvent&>
{
public:
    void Execute(const GUI::IMouseEvent&) override { ++count; }
    int count = 0;
};

TEST(GUIParamTextWidgetTest, FollowsItsParameterAndItsDescription)
{
    CRecordingParam param(Objects::kParamTypeReal, 0.0, 10.0, 2.0);
    CGUIParamTextWidget widget(&param.Get(), true);
    const std::string before = widget.GetViewer().GetValue();
    EXPECT_FALSE(before.empty());
    const C2DSize shortSize = widget.GetSize();

    param->SetValue(7.5);
    EXPECT_NE(std::string(widget.GetViewer().GetValue()), before);
    param->GetWritableInfo().SetUnit("milliseconds");
    EXPECT_NE(std::string(widget.GetViewer().GetValue()).find("milliseconds"), std::string::npos);
    // Fitted to its text, the widget grew with it.
    EXPECT_GT(widget.GetSize().width, shortSize.width);
}

TEST(GUIParamTextWidgetTest, IsBoundLaterThroughItsViewerAndLetsGoWhenDestroyed)
{
    CRecordingParam param(Objects::kParamTypeInteger, 0.0, 10.0, 3.0);
    {
        CGUIParamTextWidget widget(nullptr, false);
        EXPECT_STREQ(widget.GetViewer().GetValue(), "");
        Core::TIConnect<Controls::ConstParam>& connection = widget.GetViewer();
        connection.Connect(&param.Get());
        EXPECT_EQ(std::string(widget.GetViewer().GetValue()),
            std::string(std::unique_ptr<const char[]>(param->GetValueAsText()).get()));
    }
    // Nothing of the widget is left on the parameter or its description.
    param->SetValue(4.0);
    param->GetWritableInfo().SetUnit("dB");
}

TEST(GUIParamTextWidgetTest, TakesNoMouseInputAndLooksAsItsReference)
{
    // The parameter outlives the harness, which deletes the widget.
    CRecordingParam param(Objects::kParamTypeReal, 0.0, 10.0, 2.5);
    CLightWidgetHarness harness({120, 40});
    ASSERT_TRUE(harness.IsShown());
    param->GetWritableInfo().SetUnit("dB");
    auto* const widget = new CGUIParamTextWidget(&param.Get(), false);
    widget->SetSize({100, 24});
    harness.AddWidget(*widget, {10, 8}, true);
    EXPECT_FALSE(widget->IsMouseSensitive());

    CTextWidgetButtonCounter rootButtons;
    harness.GetRoot().GetMouseButtonEvents().AddListener(rootButtons);
    harness.Click({40, 20});
    harness.GetRoot().GetMouseButtonEvents().RemoveListener(rootButtons);
    EXPECT_GT(rootButtons.count, 0);
    EXPECT_FALSE(widget->HasFocus());

    param->SetValue(7.0);
    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(), "gui/param-widgets/param-text.png",
        {8, 0.002}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
