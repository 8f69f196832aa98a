// The read-only string viewer on the headless desktop: it redraws for a real change of its
// string's text only.
#include "Mirren/DataModel/GUIWidgets/GUIStringViewer.h"

#include "Mirren/DataModel/CaptureString.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

// Binds a viewer to a string, runs three steps on it and reads from the harness's invalid area
// whether each one asked for a redraw. The steps run in order on the same viewer, and a paint
// after each clears the area for the next. Finally the viewer is unbound and taken out of the
// harness.
TEST(GUIStringViewerTest, RedrawsOnlyForAnotherText)
{
    CLightWidgetHarness harness({200, 60});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString first("abc");
    Objects::CCaptureString same("abd");
    CGUIStringViewer viewer(&first, true, true);
    harness.AddWidget(viewer, {10, 10}, false);
    EXPECT_STREQ(viewer.GetViewer().GetValue(), "abc");
    EXPECT_EQ(harness.GetInvalidArea().GetWidth(), 0);

    struct Step
    {
        const char* name;
        void (*apply)(CGUIStringViewer&, Objects::CCaptureString&, Objects::CCaptureString&);
        bool redraws;
    };
    // Order matters: the first step leaves "abd" in the string, which the second writes again and
    // which the other string, bound by the third, already holds.
    const Step steps[] = {
        {"abc to abd", [](CGUIStringViewer&, Objects::CCaptureString& a,
                           Objects::CCaptureString&) { a.SetValue("abd"); }, true},
        {"abd again", [](CGUIStringViewer&, Objects::CCaptureString& a,
                          Objects::CCaptureString&) { a.SetValue("abd"); }, false},
        {"rebound to an equal text", [](CGUIStringViewer& v, Objects::CCaptureString&,
                                         Objects::CCaptureString& b) { v.GetViewer().Connect(&b); },
            false},
    };
    for (const Step& step : steps)
    {
        step.apply(viewer, first, same);
        EXPECT_EQ(harness.GetInvalidArea().GetWidth() > 0, step.redraws) << step.name;
        harness.Paint();
    }
    EXPECT_STREQ(viewer.GetViewer().GetValue(), "abd");
    viewer.GetViewer().Disconnect();
    // An unbound viewer yields null here, not an empty string.
    EXPECT_EQ(viewer.GetViewer().GetValue(), nullptr);
    harness.RemoveWidget(viewer);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
