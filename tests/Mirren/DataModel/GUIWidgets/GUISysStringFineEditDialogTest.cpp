// The string fine-edit dialog opened over a window on the headless desktop: its gesture on the
// string, its title, its box and the ways it closes, Escape taking back the typing.
#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"

#include "Mirren/DataModel/CaptureString.h"
#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Window.h"
#include "tests/Support/FineEditDialogOpening.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::ExpectClientAreaIsTheBox;
using Corvex::Testing::OpenFineEditDialog;
using Corvex::Testing::PressKeyTranslated;
using Corvex::Testing::TypeTranslated;
using Strings = std::vector<std::string>;

// Records, in order, each text the string announces and each begin and end of its gesture.
class CStringDialogRecorder final
{
public:
    explicit CStringDialogRecorder(Objects::CCaptureString& string) : string(string)
    {
        string.GetValueChangedEvent().AddListener(onValue);
        string.GetBeginCaptureEvent().AddListener(onBegin);
        string.GetEndCaptureEvent().AddListener(onEnd);
    }
    ~CStringDialogRecorder()
    {
        string.GetValueChangedEvent().RemoveListener(onValue);
        string.GetBeginCaptureEvent().RemoveListener(onBegin);
        string.GetEndCaptureEvent().RemoveListener(onEnd);
    }
    CStringDialogRecorder(const CStringDialogRecorder&) = delete;
    CStringDialogRecorder& operator=(const CStringDialogRecorder&) = delete;

    Strings log;

private:
    void OnValue() { log.push_back(std::string("value ") + string.GetValue()); }
    void OnBegin() { log.emplace_back("begin"); }
    void OnEnd() { log.emplace_back("end"); }

    Objects::CCaptureString& string;
    Core::TCommand<CStringDialogRecorder> onValue{this, &CStringDialogRecorder::OnValue};
    Core::TCommand<CStringDialogRecorder> onBegin{this, &CStringDialogRecorder::OnBegin};
    Core::TCommand<CStringDialogRecorder> onEnd{this, &CStringDialogRecorder::OnEnd};
};

TEST(GUISysStringFineEditDialogTest, OpensTitledWithTheBoxFillingItsClientArea)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("old");
    string.GetWritableInfo().SetName("Track name");
    CStringDialogRecorder recorder(string);
    CGUISysStringFineEditDialog dialog(&string);
    ASSERT_TRUE(OpenFineEditDialog(dialog, harness));

    EXPECT_EQ(std::string(dialog.GetTitle().c_str()), "Track name");
    const Platform::WindowHandle box = dialog.GetEditBox().GetNativeHandle();
    ASSERT_NE(box, Platform::kNoWindow);
    EXPECT_EQ(Platform::GetWindowText(box), "old");
    ExpectClientAreaIsTheBox(dialog.GetNativeHandle(), box);
    EXPECT_TRUE(string.IsCaptured());

    dialog.Destroy();
    EXPECT_EQ(recorder.log, (Strings{"begin", "end"}));
    EXPECT_FALSE(string.IsCaptured());
}

TEST(GUISysStringFineEditDialogTest, EachKeystrokeWritesInsideOneGestureUntilEnterCloses)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("old");
    CStringDialogRecorder recorder(string);
    CGUISysStringFineEditDialog dialog(&string);
    ASSERT_TRUE(OpenFineEditDialog(dialog, harness));
    ASSERT_EQ(Platform::GetFocus(), dialog.GetEditBox().GetNativeHandle());

    // The text is selected: typing replaces it.
    TypeTranslated("ab");
    PressKeyTranslated(Platform::Vk::Return);
    CLightWidgetHarness::Pump();
    EXPECT_STREQ(string.GetValue(), "ab");
    EXPECT_EQ(dialog.GetNativeHandle(), Platform::kNoWindow);
    // Enter ends and restarts the box's own gesture before the window closes: one more, empty,
    // bracket follows the edit.
    EXPECT_EQ(recorder.log, (Strings{"begin", "value a", "value ab", "end", "begin", "end"}));
    EXPECT_FALSE(string.IsCaptured());
}

// Escape takes back what the keystrokes wrote, inside the same gesture, and closes the dialog.
TEST(GUISysStringFineEditDialogTest, EscapeTakesBackTheTypingAndCloses)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("old");
    CStringDialogRecorder recorder(string);
    CGUISysStringFineEditDialog dialog(&string);
    ASSERT_TRUE(OpenFineEditDialog(dialog, harness));
    ASSERT_EQ(Platform::GetFocus(), dialog.GetEditBox().GetNativeHandle());

    TypeTranslated("ab");
    PressKeyTranslated(Platform::Vk::Escape);
    CLightWidgetHarness::Pump();
    EXPECT_STREQ(string.GetValue(), "old");
    EXPECT_EQ(dialog.GetNativeHandle(), Platform::kNoWindow);
    ASSERT_FALSE(recorder.log.empty());
    EXPECT_EQ(recorder.log.front(), "begin");
    EXPECT_EQ(recorder.log.back(), "end");
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "begin"),
              std::count(recorder.log.begin(), recorder.log.end(), "end"));
    EXPECT_NE(std::find(recorder.log.begin(), recorder.log.end(), "value old"), recorder.log.end());
    EXPECT_FALSE(string.IsCaptured());
}

TEST(GUISysStringFineEditDialogTest, AnUnnamedStringGivesAnEmptyTitle)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("text");
    CGUISysStringFineEditDialog dialog(&string);
    ASSERT_TRUE(OpenFineEditDialog(dialog, harness));
    EXPECT_EQ(std::string(dialog.GetTitle().c_str()), "");
}

TEST(GUISysStringFineEditDialogTest, DeletingAnOpenDialogEndsItsGestureOnce)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString string("text");
    CStringDialogRecorder recorder(string);
    for (const bool closePending : {false, true})
    {
        auto dialog = std::make_unique<CGUISysStringFineEditDialog>(&string);
        ASSERT_TRUE(OpenFineEditDialog(*dialog, harness));
        if (closePending)
        {
            // The focus leaves for the owner: the box closes the window at once; the window's
            // own focus loss posts a deferred close that must not outlive the dialog.
            Platform::SetFocus(harness.GetAdapter().GetNativeHandle());
        }
        dialog.reset();
        CLightWidgetHarness::Pump();
        EXPECT_EQ(recorder.log, (Strings{"begin", "end"})) << closePending;
        EXPECT_FALSE(string.IsCaptured());
        recorder.log.clear();
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
