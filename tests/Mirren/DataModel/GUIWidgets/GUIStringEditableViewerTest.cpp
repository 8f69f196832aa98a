// The editable string viewer under injected clicks on the headless desktop: where its dialog
// opens, how a second click replaces it, that it closes with its window, and how a right click
// resets the string.
#include "Mirren/DataModel/GUIWidgets/GUIStringEditableViewer.h"

#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"
#include "Platform/Window.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

class CEditableViewerGestureCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(GUIStringEditableViewerTest, AClickOpensTheDialogAtThePointerAndASecondReplacesIt)
{
    CLightWidgetHarness harness({200, 80});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("name");
    CGUIStringEditableViewer viewer(&string, true, false);
    viewer.SetSize({120, 30});
    harness.AddWidget(viewer, {10, 10}, false);

    harness.Click({30, 20});
    CGUISysStringFineEditDialog* const first = viewer.GetDialog();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetNativeHandle(), Platform::kNoWindow);
    Platform::CRect frame;
    Platform::GetWindowRect(first->GetNativeHandle(), frame);
    Platform::CPoint pointer{30, 20};
    Platform::ClientToScreen(harness.GetAdapter().GetNativeHandle(), pointer);
    EXPECT_EQ(frame.left, pointer.x);
    EXPECT_EQ(frame.top, pointer.y);
    EXPECT_TRUE(string.IsCaptured());

    harness.LetDoubleClickTimePass();
    harness.Click({60, 25});
    ASSERT_NE(viewer.GetDialog(), nullptr);
    ASSERT_NE(viewer.GetDialog()->GetNativeHandle(), Platform::kNoWindow);
    // The first dialog's gesture ended with it; the new one holds its own.
    EXPECT_TRUE(string.IsCaptured());
    harness.RemoveWidget(viewer);
}

// The dialog goes with the window the viewer is drawn in when that window's editor closes the
// boxes opened in it, and stays when another window's are closed.
TEST(GUIStringEditableViewerTest, TheDialogClosesWithTheWindowItWasOpenedIn)
{
    CLightWidgetHarness harness({200, 80});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("name");
    CGUIStringEditableViewer viewer(&string, true, false);
    viewer.SetSize({120, 30});
    harness.AddWidget(viewer, {10, 10}, false);
    harness.Click({30, 20});
    ASSERT_NE(viewer.GetDialog(), nullptr);
    ASSERT_NE(viewer.GetDialog()->GetNativeHandle(), Platform::kNoWindow);

    // A window the viewer is not in: the dialog's own.
    CSysFineEditDialogBase::CloseDialogsAnchoredIn(viewer.GetDialog()->GetNativeHandle());
    EXPECT_NE(viewer.GetDialog()->GetNativeHandle(), Platform::kNoWindow);
    CSysFineEditDialogBase::CloseDialogsAnchoredIn(harness.GetAdapter().GetNativeHandle());
    EXPECT_EQ(viewer.GetDialog()->GetNativeHandle(), Platform::kNoWindow);
    EXPECT_FALSE(string.IsCaptured());
    harness.RemoveWidget(viewer);
}

TEST(GUIStringEditableViewerTest, ARightClickWritesTheDefaultInOneGestureWithoutADialog)
{
    CLightWidgetHarness harness({200, 80});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("changed");
    string.GetWritableInfo().SetDefault("initial");
    CEditableViewerGestureCounter begins;
    CEditableViewerGestureCounter ends;
    string.GetBeginCaptureEvent().AddListener(begins);
    string.GetEndCaptureEvent().AddListener(ends);
    CGUIStringEditableViewer viewer(&string, true, false);
    viewer.SetSize({120, 30});
    harness.AddWidget(viewer, {10, 10}, false);

    harness.Click({30, 20}, Platform::Headless::EMouseButton::Right);
    EXPECT_STREQ(string.GetValue(), "initial");
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(viewer.GetDialog(), nullptr);
    harness.RemoveWidget(viewer);
    string.GetBeginCaptureEvent().RemoveListener(begins);
    string.GetEndCaptureEvent().RemoveListener(ends);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
