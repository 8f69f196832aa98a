// The control set-up window on the headless desktop, opened as the editor's MIDI menu opens it:
// its two forms, its values, typing, learning, the gesture reports, reopening and its pictures.
#include "Mirren/Audio/PluginGUI/GUIControlSetupDialog.h"

#include "Mirren/Audio/Plugin/MIDICCSettingRecord.h"
#include "Mirren/Audio/PluginGUI/MIDICurveDisplayNames.h"
#include "Platform/Controls.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "tests/Mirren/Audio/PluginGUI/MIDISetupDialogTestSupport.h"
#include "tests/Support/ImageCompare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using Corvex::Testing::CMIDISetupDesk;
using Corvex::Testing::CSetupNativeControl;
using Strings = std::vector<std::string>;

// Indexes of the native controls, left to right, on the input form; the output form has the
// automation box first.
enum EControlSetupNative
{
    // Native() adds outputOffset to these indexes, so one name finds the same control on either
    // form: kControlSetupChannel is 1, which is position 1 on the input form and position 2 on the
    // output form. Index -1 reaches position 0 of the output form, the automation box.
    kControlSetupMIDIBox,
    kControlSetupChannel,
    kControlSetupNumber,
    kControlSetupLearn,
    kControlSetupCurve,
    // Counts the input form's controls, 5; Native() adds outputOffset to expect 6 on the output
    // form. A new control needs its entry above this one and in its left-to-right place.
    kControlSetupNativeCount,
};

// A dialog over a real controller setting of a gain parameter, as the editor makes it.
class GUIControlSetupDialogTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a desk that is
    // not ready.
    void SetUp() override { ASSERT_TRUE(desk.IsReady()); }
    // Runs more than once in many tests: table tests call it at the end of a pass, and GoogleTest
    // calls it again after the body. The null check makes the repeated call do nothing.
    void TearDown() override
    {
        // The event is reached through the dialog, so the capture has to let go of it before
        // reset() deletes the dialog.
        if (dialog)
            desk.GetCapture().StopListening(dialog->GetChangedEvent());
        dialog.reset();
    }

    // The previous dialog must already be gone through TearDown(). Assigning over a live one would
    // delete it while the capture still listens to its event. The setting is not reset here, so
    // values changed in one pass of a loop are still there in the next.
    void MakeDialog(bool isOutput, const DataModel::Objects::IConstParamInfo& parameter)
    {
        dialog = std::make_unique<CGUIControlSetupDialog>(setting, desk.GetMessage(), parameter,
                                                          desk.GetCapture(), isOutput);
        // The capture gets its "begin" and "end" records as the dialog's owner, and its "changed"
        // records through this event, so Take() shows all three in the order they happened.
        desk.GetCapture().Listen(dialog->GetChangedEvent());
        outputOffset = isOutput ? 1 : 0;
    }
    // Serves the first opening, a second request while the window is up and reopening after a
    // close. The window lands at the mouse, so tests that care about the place move the mouse
    // first.
    void Open() { CMIDISetupDesk::OpenAtMouse(*dialog, desk.GetEditor()); }
    // The native control of the input form's index, on either form.
    [[nodiscard]] CSetupNativeControl Native(int index)
    {
        // The controls are listed anew on each call, because closing and reopening the dialog
        // gives them new handles.
        const std::vector<CSetupNativeControl> controls =
            CMIDISetupDesk::GetNativeControls(*dialog);
        EXPECT_EQ(static_cast<int>(controls.size()), kControlSetupNativeCount + outputOffset);
        // at() throws on a position outside the list, so a wrong index fails the test instead of
        // reading past the end. Index -1 on the input form ends up there too, for no control
        // stands before the MIDI box.
        return controls.at(static_cast<std::size_t>(index + outputOffset));
    }
    [[nodiscard]] std::string TextOf(int index)
    {
        return Platform::GetWindowText(Native(index).handle);
    }
    [[nodiscard]] bool IsLearnDown()
    {
        return Platform::Headless::GetControlSnapshot(Native(kControlSetupLearn).handle).isChecked;
    }
    // Clicks an edit box, replaces its text and commits it with Return.
    void TypeInto(int index, const char* text)
    {
        const CSetupNativeControl box = Native(index);
        CMIDISetupDesk::ClickControl(box);
        // From 0 to -1 selects the whole text, so the typed characters replace the old value
        // instead of joining it.
        Platform::SendMessage(box.handle, Platform::Em::SetSel, 0, -1);
        Corvex::Testing::TypeTranslated(text);
        Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
    }

    Corvex::Testing::CMIDISetupDesk desk;
    CMIDICCSetting setting;
    // The expected numbers of several tests rest on this description: limits of -60 and 6, a span
    // of 66, and the unit "dB" in the range texts.
    const DataModel::Objects::CParamInfo gain{DataModel::Objects::kParamTypeReal, -60.0, 6.0, 0.0,
                                              "Gain", "dB"};
    // Declared after the desk, the setting and the gain, which it is built from. Members are
    // destroyed in reverse order, so it would go before them even without TearDown().
    std::unique_ptr<CGUIControlSetupDialog> dialog;
    int outputOffset = 0;
};

TEST_F(GUIControlSetupDialogTest, EachFormShowsItsColumnsHintAndCurveNames)
{
    const struct
    {
        bool isOutput;
        const char* title;
        Strings labels;
        Strings classes;
    } kCases[] = {
        {false,
         "\"Gain\" - MIDI & Automation Input Settings",
         {"Enable", "Channel", "CC", "Control", "Control", "Control", "MIDI", "(0-16)", "(0-127)",
          "Response", "Min", "Max"},
         {"Button", "Edit", "Edit", "Button", "ComboBox"}},
        {true,
         "\"Gain\" - MIDI & Automation Output Settings",
         {"Enable", "Enable", "Channel", "CC", "Control", "Control", "Control", "Autom.", "MIDI",
          "(1-16)", "(0-127)", "Response", "Min", "Max"},
         {"Button", "Button", "Edit", "Edit", "Button", "ComboBox"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.title);
        // Set before the dialog is made, so the selection check at the end of the pass shows that
        // the list starts on the setting's curve.
        setting.SetCurve(3);
        MakeDialog(c.isOutput, gain);
        Open();
        ASSERT_TRUE(dialog->IsCreated());
        EXPECT_EQ(dialog->GetTitle().c_str(), std::string(c.title));
        EXPECT_EQ(CMIDISetupDesk::GetLabels(*dialog), c.labels);
        Strings classes;
        for (const CSetupNativeControl& control : CMIDISetupDesk::GetNativeControls(*dialog))
            classes.push_back(control.className);
        EXPECT_EQ(classes, c.classes);
        EXPECT_EQ(TextOf(kControlSetupLearn), "Learn");
        // Two empty columns stand between "Learn" and the response list: three gaps of 10.
        EXPECT_EQ(Native(kControlSetupCurve).rect.left - Native(kControlSetupLearn).rect.right,
                  30);

        const Platform::WindowHandle list = Native(kControlSetupCurve).handle;
        // The message returns the number of entries. The check is fatal because the loop below
        // asks for each entry up to kMIDICurveCount.
        ASSERT_EQ(Platform::SendMessage(list, Platform::Cb::GetCount, 0, 0), kMIDICurveCount);
        for (int curve = 0; curve < kMIDICurveCount; ++curve)
        {
            // The request passes only an entry and a pointer, no buffer size, so a curve name must
            // fit in 31 characters and the terminator.
            char text[32] = {};
            Platform::SendMessage(list, Platform::Cb::GetLbText,
                                  static_cast<Platform::WParam>(curve),
                                  reinterpret_cast<Platform::LParam>(text));
            EXPECT_STREQ(text, GetMIDICurveDisplayName(curve, c.isOutput)) << curve;
        }
        char first[32] = {};
        Platform::SendMessage(list, Platform::Cb::GetLbText, 0,
                              reinterpret_cast<Platform::LParam>(first));
        // The loop above compares the list with the same function that supplies the expected
        // names. These literals pin the first name itself, and with it the fact that the two
        // directions are named differently.
        EXPECT_STREQ(first, c.isOutput ? "Slow 5" : "Fast 5");
        EXPECT_EQ(Platform::Headless::GetControlSnapshot(list).selectedEntry, 3);
        // Ends this pass's dialog before the next MakeDialog(). If an ASSERT leaves the body
        // early, GoogleTest's own call does the same work.
        TearDown();
    }
}

TEST_F(GUIControlSetupDialogTest, ValuesAreDescribedForTheirDirection)
{
    const struct
    {
        const char* id;
        bool isOutput;
        DataModel::Objects::ParamType type;
        double min;
        double max;
        // For "min" and "max" the expected default is the matching end of the range, -60 or 6, and
        // not the parameter's own default of 0. The channel's lower limit and default depend on
        // the direction: 0 on input, 1 on output.
        double defaultValue;
    } kCases[] = {
        {"automationEnabled", true, DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
        {"midiEnabled", false, DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
        {"channel", false, DataModel::Objects::kParamTypeInteger, 0, 16, 0},
        {"channel", true, DataModel::Objects::kParamTypeInteger, 1, 16, 1},
        {"number", false, DataModel::Objects::kParamTypeInteger, 0, 127, 65},
        {"curve", true, DataModel::Objects::kParamTypeInteger, 0, 12, 6},
        {"min", false, DataModel::Objects::kParamTypeReal, -60, 6, -60},
        {"max", true, DataModel::Objects::kParamTypeReal, -60, 6, 6},
        {"learn", false, DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.id) + (c.isOutput ? " output" : " input"));
        MakeDialog(c.isOutput, gain);
        // The dialog is never opened in this test: its values exist from construction on, before
        // there is any window.
        const DataModel::ParamObject* const value = CMIDISetupDesk::FindValue(*dialog, c.id);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetInfo().GetType(), c.type);
        EXPECT_DOUBLE_EQ(value->GetInfo().GetMin(), c.min);
        EXPECT_DOUBLE_EQ(value->GetInfo().GetMax(), c.max);
        EXPECT_DOUBLE_EQ(value->GetInfo().GetDefault(), c.defaultValue);
        TearDown();
    }
    MakeDialog(false, gain);
    // FindValue() answers null for an id the form lacks, and only the output form has an
    // automation value.
    EXPECT_EQ(CMIDISetupDesk::FindValue(*dialog, "automationEnabled"), nullptr);
    // The range values copy the parameter's description, unit and name included.
    EXPECT_STREQ(CMIDISetupDesk::FindValue(*dialog, "min")->GetInfo().GetUnit(), "dB");
    EXPECT_STREQ(CMIDISetupDesk::FindValue(*dialog, "max")->GetInfo().GetName(), "Gain");
}

TEST_F(GUIControlSetupDialogTest, TypedChannelReachesTheSettingAtOnceAndClosingKeepsIt)
{
    enum class EClose
    {
        kEscape,
        kCloseBox,
    };
    for (const EClose close : {EClose::kEscape, EClose::kCloseBox})
    {
        SCOPED_TRACE(close == EClose::kEscape ? "escape" : "close box");
        // The setting outlives each pass's dialog. Without this reset the second pass would start
        // from the 7 typed in the first, and typing 7 again would prove nothing.
        setting.SetChannel(1);
        MakeDialog(false, gain);
        Open();
        TypeInto(kControlSetupChannel, "7");
        // Read while the window is still open: the Return sent by TypeInto() is enough to store
        // the value, with no closing step.
        EXPECT_EQ(setting.GetChannel(), 7);
        EXPECT_EQ(TextOf(kControlSetupChannel), "7");
        if (close == EClose::kEscape)
            Corvex::Testing::PressKeyTranslated(Platform::Vk::Escape);
        else
            EXPECT_TRUE(Platform::Headless::PressCloseBox(dialog->GetNativeHandle()));
        CMIDISetupDesk::Pump();
        EXPECT_FALSE(dialog->IsCreated());
        EXPECT_EQ(setting.GetChannel(), 7);
        // Opens the same dialog object again, so the box must fill itself from the setting with
        // new native controls.
        Open();
        EXPECT_EQ(TextOf(kControlSetupChannel), "7");
        TearDown();
    }
}

TEST_F(GUIControlSetupDialogTest, LearnFollowsControllersUntilPressedAgainOrClosed)
{
    // Starts with MIDI off and type 1, the opposite of what learning leaves behind, so the checks
    // for enabled and type 0 can only pass if the learnt message changed both.
    setting.SetMIDIEnabled(false);
    setting.SetType(1);
    MakeDialog(false, gain);
    Open();
    CMIDISetupDesk::ClickControl(Native(kControlSetupLearn));
    EXPECT_TRUE(IsLearnDown());

    desk.SendController(3, 20, 64);
    EXPECT_EQ(TextOf(kControlSetupNumber), "20");
    EXPECT_EQ(TextOf(kControlSetupChannel), "3");
    EXPECT_EQ(setting.GetType(), 0);
    // What was learned works at once.
    EXPECT_TRUE(setting.IsMIDIEnabled());
    // One message does not end learning: the button stays down, and the next controller replaces
    // both the number and the channel, 20 on 3 becoming 21 on 4.
    EXPECT_TRUE(IsLearnDown());
    desk.SendController(4, 21, 64);
    EXPECT_EQ(setting.GetNumber(), 21);
    EXPECT_EQ(setting.GetChannel(), 4);

    CMIDISetupDesk::ClickControl(Native(kControlSetupLearn));
    EXPECT_FALSE(IsLearnDown());
    // With the button up the message is ignored, so the number stays at 21 and does not become 22.
    desk.SendController(5, 22, 64);
    EXPECT_EQ(setting.GetNumber(), 21);

    // Closing turns learning off; the next opening shows it off and learns nothing.
    CMIDISetupDesk::ClickControl(Native(kControlSetupLearn));
    ASSERT_TRUE(IsLearnDown());
    EXPECT_TRUE(Platform::Headless::PressCloseBox(dialog->GetNativeHandle()));
    CMIDISetupDesk::Pump();
    // No window exists at this point, so the state is read from the dialog's value and not from
    // the button.
    EXPECT_DOUBLE_EQ(CMIDISetupDesk::FindValue(*dialog, "learn")->GetValue(), 0.0);
    // Sent while the window is closed. A dialog still learning in the background would store 23.
    desk.SendController(6, 23, 64);
    EXPECT_EQ(setting.GetNumber(), 21);
    Open();
    EXPECT_FALSE(IsLearnDown());
    EXPECT_EQ(setting.GetNumber(), 21);
}

// Each gesture, "Learn" included, is one bracket of the owner's capture with one changed
// notification at its start.
TEST_F(GUIControlSetupDialogTest, EveryGestureIsOneBracketAnnouncedAtItsStart)
{
    enum class EGesture
    {
        kClick,
        kTypeThenLeave,
        kPickCurve,
        kDragUp,
    };
    const struct
    {
        const char* name;
        // Goes through Native(), so -1 means position 0 on the output form, the automation box.
        // The "min" and "max" rows also hold -1, but their gesture never reads it.
        int native;
        // Position among the widgets that carry a range text, 0 for the minimum and 1 for the
        // maximum; -1 where the gesture works on a native control.
        int lightWidget;
        EGesture gesture;
    } kCases[] = {
        {"automation box", -1, -1, EGesture::kClick},
        {"MIDI box", kControlSetupMIDIBox, -1, EGesture::kClick},
        {"channel", kControlSetupChannel, -1, EGesture::kTypeThenLeave},
        {"number", kControlSetupNumber, -1, EGesture::kTypeThenLeave},
        {"learn", kControlSetupLearn, -1, EGesture::kClick},
        {"curve", kControlSetupCurve, -1, EGesture::kPickCurve},
        {"min", -1, 0, EGesture::kDragUp},
        {"max", -1, 1, EGesture::kDragUp},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The output form is used throughout because it has all the controls, the automation box
        // included.
        MakeDialog(true, gain);
        // Away from the editor's point that ClickEditor clicks.
        Platform::Headless::MouseMove(0, 0);
        Open();
        const Platform::WindowHandle host = CMIDISetupDesk::GetContentHost(*dialog);
        switch (c.gesture)
        {
        case EGesture::kClick:
            CMIDISetupDesk::ClickControl(Native(c.native));
            break;
        case EGesture::kTypeThenLeave:
            // The box's gesture lasts while it has the focus.
            CMIDISetupDesk::ClickControl(Native(c.native));
            Corvex::Testing::TypeTranslated("9");
            // Clicking the editor takes the focus out of the box. That both stores the typed text
            // and ends the gesture, without a Return.
            desk.ClickEditor();
            EXPECT_EQ(setting.GetChannel() == 9 || setting.GetNumber() == 9, true);
            break;
        case EGesture::kPickCurve:
            // The first click drops the list down, and the second picks entry 2 from it. The
            // messages are pumped in between so that the list is open when its entry is clicked.
            Platform::Headless::Click(Native(c.native).handle);
            CMIDISetupDesk::Pump();
            Platform::Headless::ClickListEntry(Native(c.native).handle, 2);
            CMIDISetupDesk::Pump();
            EXPECT_EQ(setting.GetCurve(), 2);
            break;
        case EGesture::kDragUp:
        {
            std::vector<Corvex::Testing::CSetupLightWidget> ranges;
            for (const auto& widget : CMIDISetupDesk::GetLightWidgets(*dialog))
                if (widget.rangeText != nullptr)
                    ranges.push_back(widget);
            ASSERT_EQ(ranges.size(), 2u);
            const Core::C2DPoint at = ranges[static_cast<std::size_t>(c.lightWidget)].position;
            // Presses 5 pixels right of and 4 below the widget's corner, inside its text, in the
            // content host's coordinates. The move that follows goes from y + 4 to y - 6, a drag
            // of 10 pixels upwards.
            CMIDISetupDesk::MoveTo(host, {at.x + 5, at.y + 4});
            Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
            CMIDISetupDesk::Pump();
            CMIDISetupDesk::MoveTo(host, {at.x + 5, at.y - 6});
            Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
            CMIDISetupDesk::Pump();
            break;
        }
        }
        // The desk's capture lives through all passes, and each Take() covers what came since the
        // one before. The exact list therefore also proves that making and opening the dialog
        // record nothing.
        EXPECT_EQ(desk.GetCapture().Take(), (Strings{"begin", "changed", "end"}));
        TearDown();
    }
}

TEST_F(GUIControlSetupDialogTest, RangeTextsShowTheUnitOnlyWhenThereIsOneAndDragAcrossTheRange)
{
    // The unit argument is left out here, which is the case that must give a bare number.
    const DataModel::Objects::CParamInfo plain(DataModel::Objects::kParamTypeReal, 0.0, 10.0,
                                               5.0, "Depth");
    const struct
    {
        const DataModel::Objects::CParamInfo* parameter;
        double min;
        const char* minText;
        // For the gain, half of its span of 66 is 33, and -60 + 33 = -27. For the plain parameter,
        // half of 10 is 5, and 2 + 5 = 7.
        double draggedMin;
    } kCases[] = {
        // 100 pixels cover the whole range: 50 pixels up move the minimum by half of it.
        {&gain, -60.0, "-60.00 dB", -27.0},
        {&plain, 2.0, "2.00", 7.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.parameter->GetName());
        // Must come before MakeDialog() and Open(), since the text is checked as the window first
        // shows it.
        setting.SetMin(c.min);
        MakeDialog(false, *c.parameter);
        Open();
        std::vector<Corvex::Testing::CSetupLightWidget> ranges;
        for (const auto& widget : CMIDISetupDesk::GetLightWidgets(*dialog))
            if (widget.rangeText != nullptr)
                ranges.push_back(widget);
        ASSERT_EQ(ranges.size(), 2u);
        EXPECT_STREQ(ranges[0].rangeText->GetTextViewer().GetValue(), c.minText);
        EXPECT_EQ(ranges[0].widget->GetSize(), (Core::C2DSize{70, 14}));
        EXPECT_EQ(ranges[1].widget->GetSize(), (Core::C2DSize{70, 10}));

        const Platform::WindowHandle host = CMIDISetupDesk::GetContentHost(*dialog);
        const Core::C2DPoint at = ranges[0].position;
        CMIDISetupDesk::MoveTo(host, {at.x + 5, at.y + 4});
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
        CMIDISetupDesk::Pump();
        // The press was at y + 4, so this is 50 pixels up. The pointer ends above the
        // 14-pixel-high widget, so the drag has to go on outside it.
        CMIDISetupDesk::MoveTo(host, {at.x + 5, at.y - 46});
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
        CMIDISetupDesk::Pump();
        EXPECT_NEAR(setting.GetMin(), c.draggedMin, 1e-9);
        (void)desk.GetCapture().Take();
        TearDown();
    }
}

TEST_F(GUIControlSetupDialogTest, ASecondRequestOnlyRaisesTheWindowAtTheCursor)
{
    MakeDialog(false, gain);
    Platform::Headless::MouseMove(120, 90);
    Open();
    // Kept to tell a raised window from a rebuilt one: the same handle later means the controls
    // were left alone.
    const Platform::WindowHandle channelBox = Native(kControlSetupChannel).handle;
    const Core::C2DPoint firstPlace = dialog->GetPosition();
    const std::size_t labelCount = CMIDISetupDesk::GetLabels(*dialog).size();

    // The cursor moves between the two requests, so a window that merely came to the front would
    // still stand at its first place and fail the position checks.
    Platform::Headless::MouseMove(300, 200);
    Open();
    EXPECT_EQ(Native(kControlSetupChannel).handle, channelBox);
    EXPECT_NE(dialog->GetPosition(), firstPlace);
    EXPECT_EQ(dialog->GetPosition(), (Core::C2DPoint{300, 200}));
    // An unchanged number of labels shows that the second request did not add the content a second
    // time.
    EXPECT_EQ(CMIDISetupDesk::GetLabels(*dialog).size(), labelCount);

    CMIDISetupDesk::ClickControl(Native(kControlSetupMIDIBox));
    Corvex::Testing::PressKeyTranslated(Platform::Vk::Escape);
    ASSERT_FALSE(dialog->IsCreated());
    Open();
    // After a real close the controls are created anew, so handles taken before it must not be
    // used again.
    EXPECT_NE(Native(kControlSetupChannel).handle, channelBox);
    EXPECT_EQ(CMIDISetupDesk::GetLabels(*dialog).size(), labelCount);
}

// The owner's capture is never left open by a window that goes away in the middle of an edit.
TEST_F(GUIControlSetupDialogTest, ClosingWhileEditingEndsTheGesture)
{
    MakeDialog(false, gain);
    Open();
    CMIDISetupDesk::ClickControl(Native(kControlSetupNumber));
    // No Return follows, so the edit is still open when Escape closes the window, and the "end"
    // expected below has to come from the closing.
    Corvex::Testing::TypeTranslated("9");
    Corvex::Testing::PressKeyTranslated(Platform::Vk::Escape);
    ASSERT_FALSE(dialog->IsCreated());
    EXPECT_EQ(desk.GetCapture().Take(), (Strings{"begin", "changed", "end"}));
}

TEST_F(GUIControlSetupDialogTest, DestroyingAnOpenDialogLetsGoOfTheSettingAndTheMessage)
{
    // A known start, different from both the 31 set later and the controller number 40 sent later,
    // so the final check can tell the three apart.
    setting.SetNumber(30);
    MakeDialog(true, gain);
    Open();
    // Learning is left on so that the dialog is following controllers at the moment it is deleted.
    // With it off, the later message would prove nothing.
    CMIDISetupDesk::ClickControl(Native(kControlSetupLearn));
    (void)desk.GetCapture().Take();
    TearDown();
    // Nothing listens any more: neither a setting change nor a learnt message reaches the
    // deleted controls and values.
    setting.SetNumber(31);
    // If the learning had outlived the dialog, this would turn the number from 31 into 40.
    desk.SendController(2, 40, 1);
    EXPECT_EQ(setting.GetNumber(), 31);
    // The records of the "Learn" click were taken before TearDown(), so anything found here would
    // come from the destruction or from the two events after it.
    EXPECT_TRUE(desk.GetCapture().Take().empty());
}

// The content, painted whole, covers the dialog's client area and no more: no strip of it is
// left unpainted and none reaches under the frame.
TEST_F(GUIControlSetupDialogTest, TheContentCoversTheClientAreaExactly)
{
    MakeDialog(false, gain);
    Open();
    const Platform::WindowHandle window = dialog->GetNativeHandle();
    Platform::CRect client{};
    ASSERT_TRUE(Platform::GetClientRect(window, client));
    // The client rectangle is measured from its own corner, while GetWindowRect() answers in
    // screen coordinates. Converting the corner 0, 0 makes the two comparable.
    Platform::CPoint origin{0, 0};
    ASSERT_TRUE(Platform::ClientToScreen(window, origin));
    const Platform::WindowHandle host = CMIDISetupDesk::GetContentHost(*dialog);
    Platform::CRect hostRect{};
    ASSERT_TRUE(Platform::GetWindowRect(host, hostRect));
    EXPECT_EQ(hostRect.left, origin.x);
    EXPECT_EQ(hostRect.top, origin.y);
    EXPECT_EQ(hostRect.GetWidth(), client.GetWidth());
    EXPECT_EQ(hostRect.GetHeight(), client.GetHeight());
    // The cast gives null if the host is some other kind of widget, and the fatal check stops the
    // test before the pointer is used.
    auto* const adapter = dynamic_cast<GUI::CLightWidgetAdapter*>(GUI::GetWidgetFromHandle(host));
    ASSERT_NE(adapter, nullptr);
    // The host window may have the right size while the content drawn inside it does not, so the
    // root light widget is measured separately.
    const Core::C2DSize painted = adapter->GetRootLightWidget()->GetSize();
    EXPECT_EQ(painted.width, hostRect.GetWidth());
    EXPECT_EQ(painted.height, hostRect.GetHeight());
}

TEST_F(GUIControlSetupDialogTest, BothFormsMatchTheirPictures)
{
    const struct
    {
        bool isOutput;
        const char* reference;
    } kCases[] = {
        {false, "plugin-gui/control-setup-input.png"},
        {true, "plugin-gui/control-setup-output.png"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.reference);
        // These are set again in each pass and before the dialog is made, so both pictures show
        // the same state. The limits -30 and 0 lie inside the gain's range of -60 to 6.
        setting.SetChannel(2);
        setting.SetNumber(74);
        setting.SetCurve(6);
        setting.SetMin(-30.0);
        setting.SetMax(0.0);
        MakeDialog(c.isOutput, gain);
        Open();
        // Only the content host is captured, so the title bar and the frame are not part of the
        // reference pictures.
        const Corvex::Testing::CCapturedImage image(Platform::Headless::Capture(
            CMIDISetupDesk::GetContentHost(*dialog)));
        EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(), c.reference));
        TearDown();
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin
