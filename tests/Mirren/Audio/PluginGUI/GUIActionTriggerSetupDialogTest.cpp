// The action trigger set-up window on the headless desktop, opened from the action's MIDI menu
// and by the direct show command: its title, columns and values, learning, the gesture reports,
// where it opens, a window without content, and its picture.
#include "Mirren/Audio/PluginGUI/GUIActionTriggerSetupDialog.h"

#include "Mirren/Audio/Plugin/MIDIActionTriggerSetting.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Controls.h"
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

// Positions of the native controls in the list GetNativeControls returns, in the order "Button",
// "Edit", "Edit", "Button" that the first test checks. The six captions are read through GetLabels
// and are not in this list, so the last entry, 4, is the full size that Native expects.
enum ETriggerSetupNative
{
    kTriggerSetupMIDIBox,
    kTriggerSetupChannel,
    kTriggerSetupNumber,
    kTriggerSetupLearn,
    kTriggerSetupNativeCount,
};

// A window whose native window comes without a content widget.
class CRootlessTriggerSetupDialog final : public CGUIActionTriggerSetupDialog
{
public:
    using CGUIActionTriggerSetupDialog::CGUIActionTriggerSetupDialog;
    // Without a content widget Create reports failure and leaves no created window, which the test
    // of the missing content relies on.
    [[nodiscard]] GUI::IWidget* GetContentWidget() const override { return nullptr; }
};

// Every test gets its own desk, setting and dialog. The dialog is made but not opened, because
// where and how it opens is part of what the tests examine.
class GUIActionTriggerSetupDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desk.IsReady());
        dialog = std::make_unique<CGUIActionTriggerSetupDialog>(setting, desk.GetMessage(),
                                                                "Next Preset", desk.GetCapture());
        // From here the capture logs the dialog's change reports along with the begin and end of
        // each gesture, so a test can check their order.
        desk.GetCapture().Listen(dialog->GetChangedEvent());
    }
    void TearDown() override
    {
        // The event belongs to the dialog, so the capture has to leave it before the dialog is
        // deleted.
        desk.GetCapture().StopListening(dialog->GetChangedEvent());
        dialog.reset();
    }

    // The list is fetched anew on each call, since closing and reopening the dialog replaces its
    // native windows and an older handle would be stale. A wrong count is reported without ending
    // the test; an index past the end makes at() throw.
    [[nodiscard]] CSetupNativeControl Native(int index)
    {
        const std::vector<CSetupNativeControl> controls =
            CMIDISetupDesk::GetNativeControls(*dialog);
        EXPECT_EQ(static_cast<int>(controls.size()), kTriggerSetupNativeCount);
        return controls.at(static_cast<std::size_t>(index));
    }
    // Halves are cut to whole pixels: a window at x 20 with width 301 has its centre at 20 + 150 =
    // 170.
    [[nodiscard]] Core::C2DPoint GetCentre(GUI::IWindow& window) const
    {
        const Core::C2DPoint at = window.GetPosition();
        const Core::C2DSize size = window.GetSize();
        return {at.x + size.width / 2, at.y + size.height / 2};
    }

    Corvex::Testing::CMIDISetupDesk desk;
    CMIDIActionTriggerSetting setting;
    // Declared last and so destroyed first, ahead of the setting and the desk it was built on.
    std::unique_ptr<CGUIActionTriggerSetupDialog> dialog;
};

TEST_F(GUIActionTriggerSetupDialogTest, TitleColumnsAndValuesAreTheTriggers)
{
    CMIDISetupDesk::OpenAtMouse(*dialog, desk.GetEditor());
    ASSERT_TRUE(dialog->IsCreated());
    EXPECT_EQ(dialog->GetTitle().c_str(), std::string("\"Next Preset\" - MIDI Control Settings"));
    EXPECT_EQ(CMIDISetupDesk::GetLabels(*dialog),
              (Strings{"Enable", "Channel", "CC", "MIDI", "(0-16)", "(0-127)"}));
    Strings classes;
    for (const CSetupNativeControl& control : CMIDISetupDesk::GetNativeControls(*dialog))
        classes.push_back(control.className);
    EXPECT_EQ(classes, (Strings{"Button", "Edit", "Edit", "Button"}));
    EXPECT_EQ(Native(kTriggerSetupLearn).text, "Learn");

    // The limits agree with the captions above: 0 to 16 for the channel, 0 to 127 for the number.
    const struct
    {
        const char* id;
        DataModel::Objects::ParamType type;
        double min;
        double max;
        double defaultValue;
    } kValues[] = {
        {"midiEnabled", DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
        {"channel", DataModel::Objects::kParamTypeInteger, 0, 16, 0},
        {"number", DataModel::Objects::kParamTypeInteger, 0, 127, 65},
        {"learn", DataModel::Objects::kParamTypeBoolean, 0, 1, 0},
    };
    for (const auto& v : kValues)
    {
        SCOPED_TRACE(v.id);
        const DataModel::ParamObject* const value = CMIDISetupDesk::FindValue(*dialog, v.id);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetInfo().GetType(), v.type);
        EXPECT_DOUBLE_EQ(value->GetInfo().GetMin(), v.min);
        EXPECT_DOUBLE_EQ(value->GetInfo().GetMax(), v.max);
        EXPECT_DOUBLE_EQ(value->GetInfo().GetDefault(), v.defaultValue);
    }
    // A trigger has no curve to set, and FindValue answers null for an id the dialog doesn't have.
    EXPECT_EQ(CMIDISetupDesk::FindValue(*dialog, "curve"), nullptr);
}

// What was learned works at once: "Enable MIDI" is ticked, whether it was before or not.
TEST_F(GUIActionTriggerSetupDialogTest, LearningSetsTheAssignmentAndSwitchesItOn)
{
    for (const bool isEnabled : {false, true})
    {
        SCOPED_TRACE(isEnabled);
        setting.SetMIDIEnabled(isEnabled);
        // Set to 1 in both rounds, so that the 0 found afterwards can only come from learning.
        setting.SetType(1);
        CMIDISetupDesk::OpenAtMouse(*dialog, desk.GetEditor());
        // The click only starts learning; the assignment is taken from the controller message that
        // follows, here channel 1 and number 64.
        CMIDISetupDesk::ClickControl(Native(kTriggerSetupLearn));
        desk.SendController(1, 64, 127);
        EXPECT_EQ(setting.GetNumber(), 64);
        EXPECT_EQ(setting.GetChannel(), 1);
        EXPECT_EQ(setting.GetType(), 0);
        EXPECT_TRUE(setting.IsMIDIEnabled());
        // The box and both fields are read from the still open window, which shows that it follows
        // the setting without being reopened.
        EXPECT_TRUE(
            Platform::Headless::GetControlSnapshot(Native(kTriggerSetupMIDIBox).handle).isChecked);
        EXPECT_EQ(Platform::GetWindowText(Native(kTriggerSetupNumber).handle), "64");
        EXPECT_EQ(Platform::GetWindowText(Native(kTriggerSetupChannel).handle), "1");
        dialog->Destroy();
        CMIDISetupDesk::Pump();
        // The next message must differ from the last one to be one.
        desk.SendController(2, 1, 0);
    }
}

TEST_F(GUIActionTriggerSetupDialogTest, EachOfTheFourControlsReportsOneGesture)
{
    const struct
    {
        const char* name;
        int native;
        bool isTyped;
    } kCases[] = {
        {"MIDI box", kTriggerSetupMIDIBox, false},
        {"channel", kTriggerSetupChannel, true},
        {"number", kTriggerSetupNumber, true},
        {"learn", kTriggerSetupLearn, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // OpenAtMouse places the window at the mouse, so a fixed starting point keeps the last
        // round's click from moving the next window.
        Platform::Headless::MouseMove(0, 0);
        CMIDISetupDesk::OpenAtMouse(*dialog, desk.GetEditor());
        CMIDISetupDesk::ClickControl(Native(c.native));
        // A button completes its gesture with the click alone. A field also needs text and then a
        // click elsewhere, which ends the editing.
        if (c.isTyped)
        {
            Corvex::Testing::TypeTranslated("5");
            desk.ClickEditor();
        }
        EXPECT_EQ(desk.GetCapture().Take(), (Strings{"begin", "changed", "end"}));
        dialog->Destroy();
        CMIDISetupDesk::Pump();
        // Take empties the log, so this second call sees only what closing added: nothing, even in
        // the last round, where learning was started and no message came.
        EXPECT_TRUE(desk.GetCapture().Take().empty());
    }
    // The setting outlives each window: the number typed in the third round is still there after
    // the fourth.
    EXPECT_EQ(setting.GetNumber(), 5);
    EXPECT_EQ(setting.GetChannel(), 5);
}

TEST_F(GUIActionTriggerSetupDialogTest, TheDirectCommandCentresOnTheEditorAndTheMenuOpensAtTheMouse)
{
    GUI::CFrameWindow& editor = desk.GetEditor();
    CMIDISetupDesk::OpenCentred(*dialog, editor);
    ASSERT_TRUE(dialog->IsCreated());
    EXPECT_EQ(GetCentre(*dialog), GetCentre(editor));

    // Every request centres it again, whether the window is still open or was closed.
    editor.SetPosition({120, 90});
    CMIDISetupDesk::OpenCentred(*dialog, editor);
    EXPECT_EQ(GetCentre(*dialog), GetCentre(editor));
    dialog->Destroy();
    editor.SetPosition({20, 30});
    CMIDISetupDesk::OpenCentred(*dialog, editor);
    EXPECT_EQ(GetCentre(*dialog), GetCentre(editor));

    dialog->Destroy();
    // The mouse point becomes the window's top left corner, not its centre.
    Platform::Headless::MouseMove(210, 160);
    CMIDISetupDesk::OpenAtMouse(*dialog, editor);
    EXPECT_EQ(dialog->GetPosition(), (Core::C2DPoint{210, 160}));
}

TEST_F(GUIActionTriggerSetupDialogTest, AWindowWithoutContentGetsItsTitleOnly)
{
    CRootlessTriggerSetupDialog rootless(setting, desk.GetMessage(), "Previous Bank",
                                         desk.GetCapture());
    rootless.SetVisible(false);
    // Creation fails for want of content, yet the title is complete and the values exist, so
    // neither depends on the content widget.
    EXPECT_FALSE(rootless.Create(desk.GetEditor().GetNativeHandle()));
    EXPECT_EQ(rootless.GetTitle().c_str(),
              std::string("\"Previous Bank\" - MIDI Control Settings"));
    EXPECT_FALSE(rootless.IsCreated());
    // The values are there all the same.
    EXPECT_NE(CMIDISetupDesk::FindValue(rootless, "learn"), nullptr);
}

TEST_F(GUIActionTriggerSetupDialogTest, MatchesItsPicture)
{
    // All three shown values are fixed here, so the picture doesn't depend on the defaults of a
    // new setting.
    setting.SetMIDIEnabled(true);
    setting.SetChannel(0);
    setting.SetNumber(65);
    CMIDISetupDesk::OpenAtMouse(*dialog, desk.GetEditor());
    const Corvex::Testing::CCapturedImage image(
        Platform::Headless::Capture(CMIDISetupDesk::GetContentHost(*dialog)));
    EXPECT_TRUE(
        Corvex::Testing::MatchesReference(image.get(), "plugin-gui/action-trigger-setup.png"));
}

} // namespace
} // namespace Mirren::Audio::Plugin
