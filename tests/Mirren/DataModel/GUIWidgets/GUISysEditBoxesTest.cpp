// The string and parameter text edit boxes on the headless desktop, driven by injected clicks
// and keys: what each gesture writes into the model and how the gesture is bracketed.
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysStringEditBox.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Window.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Corvex::Testing::PressKeyTranslated;
using Corvex::Testing::TypeTranslated;
using Strings = std::vector<std::string>;

// Types into edit boxes bound to a parameter or a string and compares what reaches the model. The
// parameter box opens a gesture when a click gives it the focus; by default it writes when Enter
// is pressed or the focus leaves, and closes the gesture after the value. The string box writes at
// each keystroke by default. The typing tests create the box and click into it first to give it
// the focus. This point lies inside the box, the next one outside.
constexpr Core::C2DPoint kSysEditBoxInside{20, 20};
constexpr Core::C2DPoint kSysEditBoxOutside{150, 80};

class CSysEditEnterCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// What a gesture does after the box took the focus with a click and its text was selected.
enum class ESysEditGesture
{
    kTypeThenEnter,
    kTypeThenClickElsewhere,
    kTypeThenEnterTwice,
    kLettersThenEnter,
};

// The log holds the parameter's expected calls from the box's creation on, finalValue the
// parameter afterwards, and enters the number of enterEvent runs.
struct CSysEditCase
{
    const char* name;
    ESysEditGesture gesture;
    Strings log;
    double finalValue;
    int enters;
};

TEST(GUISysParamTextEditBoxTest, GesturesCommitOnceInsideTheirBracket)
{
    // Enter keeps the focus, so the closed gesture is followed at once by a new "begin"; clicking
    // elsewhere leaves none open. A second Enter finds nothing changed and closes an empty
    // bracket, and "abc" is no number, so 2.0 stays.
    const std::vector<CSysEditCase> cases = {
        {"enter", ESysEditGesture::kTypeThenEnter, {"begin", "value 3.5", "end", "begin"}, 3.5,
            1},
        {"click elsewhere", ESysEditGesture::kTypeThenClickElsewhere,
            {"begin", "value 3.5", "end"}, 3.5, 0},
        {"enter twice", ESysEditGesture::kTypeThenEnterTwice,
            {"begin", "value 3.5", "end", "begin", "end", "begin"}, 3.5, 2},
        {"letters", ESysEditGesture::kLettersThenEnter, {"begin", "end", "begin"}, 2.0, 1},
    };
    for (const CSysEditCase& c : cases)
    {
        CLightWidgetHarness harness({200, 100});
        ASSERT_TRUE(harness.IsShown());
        CRecordingParam param(Objects::kParamTypeReal, 0.0, 10.0, 2.0);
        CGUISysParamTextEditBox box(&param.Get());
        // Were this on, the three keystrokes of "3.5" would not be held back for one commit.
        EXPECT_FALSE(box.IsChangeOnType());
        CSysEditEnterCounter enters;
        box.enterEvent.AddListener(enters);
        box.SetPosition({10, 10});
        ASSERT_TRUE(box.CreateInParent(&harness.GetAdapter()));
        const std::string shownBefore = Platform::GetWindowText(box.GetNativeHandle());

        harness.Click(kSysEditBoxInside);
        ASSERT_EQ(Platform::GetFocus(), box.GetNativeHandle()) << c.name;
        // Typing replaces a selection; otherwise "3.5" would be inserted into the text already
        // shown.
        box.SelectAll();
        TypeTranslated(c.gesture == ESysEditGesture::kLettersThenEnter ? "abc" : "3.5");
        switch (c.gesture)
        {
        // Sends the first Enter here and shares the next case for the second.
        case ESysEditGesture::kTypeThenEnterTwice:
            PressKeyTranslated(Platform::Vk::Return);
            [[fallthrough]];
        case ESysEditGesture::kTypeThenEnter:
        case ESysEditGesture::kLettersThenEnter:
            PressKeyTranslated(Platform::Vk::Return);
            break;
        case ESysEditGesture::kTypeThenClickElsewhere:
            harness.Click(kSysEditBoxOutside);
            EXPECT_NE(Platform::GetFocus(), box.GetNativeHandle());
            break;
        }
        EXPECT_EQ(param.TakeLog(), c.log) << c.name;
        EXPECT_DOUBLE_EQ(param->GetValue(), c.finalValue) << c.name;
        EXPECT_EQ(enters.count, c.enters) << c.name;
        if (c.gesture == ESysEditGesture::kLettersThenEnter)
        {
            // The rejected letters are replaced by the text the box showed before the click.
            EXPECT_EQ(Platform::GetWindowText(box.GetNativeHandle()), shownBefore);
        }
        // The counter was declared after the box and is destroyed before it, so it has to be
        // detached here.
        box.enterEvent.RemoveListener(enters);
    }
}

TEST(GUISysParamTextEditBoxTest, ChangeOnTypeKeepsAValueSetElsewhere)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    CRecordingParam param(Objects::kParamTypeReal, 0.0, 1.0, 0.5);
    CGUISysParamTextEditBox box(&param.Get());
    box.SetChangeOnType(true);
    ASSERT_TRUE(box.CreateInParent(&harness.GetAdapter()));
    param->SetValue(0.123456);
    // A single line proves that refreshing the shown text was not taken for typing and written
    // back.
    EXPECT_EQ(param.TakeLog(), (Strings{"value 0.123456"}));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.123456);
    // The text shown rounds the value, so writing it back would change the parameter.
    EXPECT_EQ(Platform::GetWindowText(box.GetNativeHandle()), "0.12");
}

TEST(GUISysStringEditBoxTest, EveryKeystrokeWritesTheString)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CCaptureString text("");
    CGUISysStringEditBox box(&text);
    EXPECT_TRUE(box.IsChangeOnType());
    Strings written;
    // Keeps a copy of the string at every change, so the intermediate texts can be checked and not
    // just the last.
    struct CRecorder final : Core::ICommand
    {
        CRecorder(Objects::CCaptureString& string, Strings& into) : string(string), into(into) {}
        void Execute() override { into.emplace_back(string.GetValue()); }
        Objects::CCaptureString& string;
        Strings& into;
    } recorder(text, written);
    text.GetValueChangedEvent().AddListener(recorder);
    ASSERT_TRUE(box.CreateInParent(&harness.GetAdapter()));
    harness.Click(kSysEditBoxInside);
    TypeTranslated("abc");
    EXPECT_EQ(written, (Strings{"a", "ab", "abc"}));
    // No Enter or change of focus has ended the gesture yet.
    EXPECT_TRUE(text.IsCaptured());
    text.GetValueChangedEvent().RemoveListener(recorder);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
