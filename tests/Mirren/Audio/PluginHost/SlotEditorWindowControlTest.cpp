/*
 * Drives the control that opens, places and closes a slot's plug-in editor window, on a headless
 * desktop. The fixture wires the control to a host window, a widget, a test editor and three
 * parameters, and forwards changes of the show-editor parameter to it as a slot would. The tests
 * therefore enter from two sides: by setting the parameter, or by calling the control, which
 * writes the parameter and is called back through the listener. They then check the native window,
 * the stored position and the editor's open and close counts.
 */
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/SlotEditorWindowControl.h"
#include "tests/Mirren/Audio/PluginHost/SlotTestDoubles.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/GUI/FrameWindow.h"

#include "Platform/Headless/Desktop.h"
#include "Platform/MessageQueue.h"
#include "Platform/WindowTree.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::PluginHost
{
namespace
{

using DataModel::Objects::CCaptureParam;

using CSlotControlTestEditor = SlotTesting::CSlotTestEditor;

// Does no real locking; it only counts, so a test can read how deep the lock is held at a given
// moment and whether each Lock was matched by an Unlock.
class CSlotControlTestLock final : public Core::ILock
{
public:
    void Lock() override { ++depth; }
    void Unlock() override { --depth; }
    int depth = 0;
};

// A slot with a loaded plug-in, its skin widget's window (owned by the skin's main window) and
// the show-editor and position parameters.
class SlotEditorWindowControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The desktop is shared by the whole process, so it is reset before and after each test to
        // keep windows from leaking between them.
        Platform::Headless::Reset();
        host.SetPosition({100, 100});
        host.SetSize({800, 600});
        ASSERT_TRUE(host.Create(Platform::kNoWindow));
        ASSERT_TRUE(widget.Create(host.GetNativeHandle()));
        for (CCaptureParam* param : {&x, &y})
        {
            // Without clamping the parameters can hold kNoStoredPosition and pixel positions
            // whatever their range is. That value marks a position not stored yet, which makes the
            // control centre the window.
            param->isClamping = false;
            param->SetValue(kNoStoredPosition);
        }
        showEditor.GetWritableInfo() =
            DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeBoolean, 0, 1, 0);
        // The control gets plain pointers to the fixture's members, so these must outlive any use
        // of it.
        control.pluginLoaded = true;
        control.editor = &editor;
        control.pluginInfo = &info;
        control.widget = &widget;
        control.showEditor = &showEditor;
        control.guiLock = &lock;
        control.displayPrefix = "Slot 1: ";
        control.placement.horizontal = &x;
        control.placement.vertical = &y;
        // Added once the control is filled in, because a change leads straight into
        // OnShowEditorChanged, which works with these fields.
        showEditor.GetValueChangedEvent().AddListener(showListener);
    }
    void TearDown() override
    {
        // The listener goes first, so that a parameter change during the release cannot call back
        // into the control. The window is released before the desktop is reset, while its native
        // handle is still valid.
        showEditor.GetValueChangedEvent().RemoveListener(showListener);
        control.ReleaseWindow();
        Platform::Headless::Reset();
    }
    // What the slot registers on the show-editor parameter.
    void OnShowChanged()
    {
        ++showChanges;
        // The depth is taken before the control reacts, so it shows the lock as held by whoever
        // wrote the parameter.
        lockDepthAtChange = lock.depth;
        control.OnShowEditorChanged();
    }

    GUI::CFrameWindow host;
    GUI::CFrameWindow widget;
    CSlotControlTestEditor editor{{200, 100}};
    DataModel::CObjectInfo info{"Room Reverb"};
    CCaptureParam showEditor;
    CCaptureParam x;
    CCaptureParam y;
    CSlotControlTestLock lock;
    // Declared after the objects it points to, so it is destroyed before them.
    CSlotEditorWindowControl control;
    int showChanges = 0;
    // Balanced locking never gives -1, so this value means that no change was seen yet.
    int lockDepthAtChange = -1;
    Core::TCommand<SlotEditorWindowControlTest> showListener{
        this, &SlotEditorWindowControlTest::OnShowChanged};
};

TEST_F(SlotEditorWindowControlTest, TheParameterOpensACentredEditorAndClosesIt)
{
    // Only the parameter is set; the listener carries the change to the control, which opens the
    // window.
    showEditor.SetValue(1);
    CPluginEditorWindow* const window = control.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsCreated());
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(editor.opens, 1);
    EXPECT_EQ(window->GetTitle(), Core::CCharString("Slot 1: Room Reverb"));
    EXPECT_EQ(x.GetValue(), kNoStoredPosition) << "centring is not a move of the user";

    showEditor.SetValue(0);
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(editor.closes, 1);
    EXPECT_EQ(control.GetWindow(), window) << "the window object is reused";
}

TEST_F(SlotEditorWindowControlTest, OpensAtTheStoredPositionAndStoresUserMoves)
{
    x.SetValue(120.5);
    y.SetValue(300.5);
    control.ShowEditor(true, true);
    CPluginEditorWindow* const window = control.GetWindow();
    ASSERT_NE(window, nullptr);
    // Stored halves round up: 120.5 gives 121 and 300.5 gives 301, where truncating or rounding to
    // even would give 120 and 300.
    EXPECT_EQ(window->GetPosition(), (Core::C2DPoint{121, 301}));
    EXPECT_EQ(showEditor.GetValue(), 1.0);

    // A move after opening counts as the user's and is written to both position parameters, unlike
    // the placement done while opening.
    window->SetPosition({400, 500});
    EXPECT_EQ(x.GetValue(), 400.0);
    EXPECT_EQ(y.GetValue(), 500.0);
}

TEST_F(SlotEditorWindowControlTest, TheCloseBoxWritesZeroOnceUnderTheLock)
{
    control.ShowEditor(true, true);
    ASSERT_NE(control.GetWindow(), nullptr);
    // Opening has already changed the parameter, so the count restarts here to cover the close
    // alone.
    showChanges = 0;
    // SendMessage returns only after the message is handled, so the results can be checked at
    // once.
    Platform::SendMessage(control.GetWindow()->GetNativeHandle(), Platform::Msg::SysCommand,
                          Platform::SysCommand::Close, 0);
    EXPECT_FALSE(control.GetWindow()->IsCreated());
    EXPECT_EQ(showEditor.GetValue(), 0.0);
    // Writing zero calls back into the control while it is closing; that must cause neither a
    // second write nor a second close. The depth is 1 during the write and back to 0 afterwards.
    EXPECT_EQ(showChanges, 1);
    EXPECT_EQ(lockDepthAtChange, 1);
    EXPECT_EQ(lock.depth, 0);
    EXPECT_EQ(editor.closes, 1);
}

// Centred over the skin's main window, which owns the editor window.
TEST_F(SlotEditorWindowControlTest, CenterEditorOpensAHiddenEditorFirst)
{
    // A stored position is set to show that centring overrides it.
    x.SetValue(10);
    y.SetValue(20);
    control.CenterEditor();
    CPluginEditorWindow* const window = control.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(showEditor.GetValue(), 1.0);
    // The size is read from the window, not taken from the editor's 200 by 100. With the host at
    // 100 and 800 wide, a window 300 wide would start at 100 + (800 - 300) / 2 = 350.
    const Core::C2DSize size = window->GetSize();
    EXPECT_EQ(window->GetPosition(),
              (Core::C2DPoint{100 + (800 - size.width) / 2, 100 + (600 - size.height) / 2}));
}

TEST_F(SlotEditorWindowControlTest, NothingIsShownWithoutAnEditorOrWithoutAPlugin)
{
    control.editor = nullptr;
    control.ShowEditor(true, true);
    // With a plug-in but no editor, the window object exists without a native window.
    ASSERT_NE(control.GetWindow(), nullptr);
    EXPECT_FALSE(control.GetWindow()->IsCreated());

    // Drops the object left from the first half, so that the null window below proves none was
    // made without a plug-in.
    control.ReleaseWindow();
    control.pluginLoaded = false;
    control.editor = &editor;
    control.ShowEditor(true, true);
    EXPECT_EQ(control.GetWindow(), nullptr);
    EXPECT_EQ(showEditor.GetValue(), 0.0);
    EXPECT_EQ(editor.opens, 0);
}

TEST_F(SlotEditorWindowControlTest, WidgetChangesFollowTheEditor)
{
    control.ShowEditor(true, true);
    CPluginEditorWindow* const window = control.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Platform::GetWindow(window->GetNativeHandle(), Platform::Gw::Owner),
              host.GetNativeHandle());

    // The state change moves ownership from the host to the widget's own window, and the editor
    // stays visible.
    control.OnWidgetStateChanged();
    EXPECT_EQ(Platform::GetWindow(window->GetNativeHandle(), Platform::Gw::Owner),
              widget.GetNativeHandle());
    EXPECT_TRUE(window->IsVisible());

    // The editor window must close before the widget that owns it goes away. The request to show
    // it survives, so OnWidgetCreated opens it again without another ShowEditor, in the same
    // window object.
    control.OnWidgetDestroying();
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(editor.closes, 1);
    control.OnWidgetCreated();
    EXPECT_TRUE(window->IsCreated());
    EXPECT_EQ(editor.opens, 2);

    // A shown editor whose window went hidden opens again on the next state change.
    window->SetVisible(false);
    control.OnWidgetStateChanged();
    EXPECT_TRUE(window->IsVisible());
}

} // namespace
} // namespace Mirren::Audio::PluginHost
