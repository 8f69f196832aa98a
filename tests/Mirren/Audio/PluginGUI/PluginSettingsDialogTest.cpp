// The plug-in settings dialog on the headless desktop: which tabs the opener's values give, page
// selection, the result of each way to end a run, the owner during and after the run, the saved
// tab, a second creation, a window without root object, the busy cursor, and the values it edits.
#include "SettingsDialogTestSupport.h"

#include "Mirren/GUI/Cursors.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Support/ImageCompare.h"
#include "Platform/Cursor.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// The refresh rate alone is enough for a General tab: the tab cases below expect one for this
// shape even when the opener offers no skin choice.
CSettingsDialogShape GlobalSettingsShape()
{
    CSettingsDialogShape shape;
    shape.hasRefreshRate = true;
    shape.hasUseGlobal = false;
    return shape;
}

// The default shape as it stands. With it the General tab depends on the skin choice: the tab
// cases expect the tab with a choice and only the two control tabs without one.
CSettingsDialogShape PresetSettingsShape()
{
    return CSettingsDialogShape();
}

// The dialog active (as the user has it), then the key.
CSettingsStep PressSettingsKey(unsigned virtualKey)
{
    // The key is captured by value because the step runs later, inside the dialog's run, when this
    // function has long returned.
    return [virtualKey](WindowHandle dialog)
    {
        // The key calls take no window handle, so the dialog has to hold the focus before the
        // press and the release are sent.
        Platform::SetFocus(dialog);
        const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
        Platform::Headless::Key(virtualKey, scanCode, true);
        Platform::Headless::Key(virtualKey, scanCode, false);
    };
}

// Adds nothing to its base and only gives these tests a suite name of their own. The owner window
// that the tests open their dialogs on is inherited.
class PluginSettingsDialogTest : public CSettingsDialogTest
{
};

// Each case builds fresh values and a fresh dialog, then compares the whole list of page titles,
// so a missing tab, an extra one or a wrong order fails.
TEST_F(PluginSettingsDialogTest, TheTabsFollowTheValuesTheOpenerGives)
{
    // The shape comes in by value, so the counts are set on a copy and the caller's shape stays as
    // it was.
    const auto withCounts = [](CSettingsDialogShape shape, int inputCount, int outputCount)
    {
        shape.inputCount = inputCount;
        shape.outputCount = outputCount;
        return shape;
    };
    // No inputs, no outputs and no use-global switch. Opened without a skin choice as well, this
    // leaves nothing for any page to show, so the expected list is empty.
    CSettingsDialogShape bare = withCounts(PresetSettingsShape(), 0, 0);
    bare.hasUseGlobal = false;
    const struct
    {
        const char* name;
        CSettingsDialogShape shape;
        bool skinChoice;
        std::vector<std::string> pages;
    } kCases[] = {
        {"global settings, no skin choice", GlobalSettingsShape(), false,
            {"General", "Control Input", "Control Output"}},
        {"global settings with skin choice", GlobalSettingsShape(), true,
            {"General", "Control Input", "Control Output"}},
        {"preset settings, no skin choice", PresetSettingsShape(), false,
            {"Control Input", "Control Output"}},
        {"preset settings with skin choice", PresetSettingsShape(), true,
            {"General", "Control Input", "Control Output"}},
        {"no input settings", withCounts(PresetSettingsShape(), 0, 2), true,
            {"General", "Control Output"}},
        {"no output settings", withCounts(GlobalSettingsShape(), 3, 0), false,
            {"General", "Control Input"}},
        {"nothing at all", bare, false, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsDialogValues values(c.shape);
        auto dialog = values.MakeDialog(c.skinChoice);
        OpenSettingsDialog(*dialog, ownerWindow);
        EXPECT_EQ(SettingsTabPages(*dialog), c.pages);
        // Ok and Cancel are there whatever the tabs.
        EXPECT_NE(FindSettingsWindow(dialog->GetNativeHandle(), Platform::kButtonClass, "Ok"),
            Platform::kNoWindow);
        EXPECT_NE(FindSettingsWindow(dialog->GetNativeHandle(), Platform::kButtonClass, "Cancel"),
            Platform::kNoWindow);
    }
}

// SelectPage takes fixed page numbers (0 General, 1 Control Input, 2 Control Output), while the
// tab widget counts only the tabs that exist. Page 2 is therefore tab 2 when there is a General
// tab and tab 1 when there is none.
TEST_F(PluginSettingsDialogTest, SelectPageCountsTheFixedPlacesWithoutAGeneralTab)
{
    const struct
    {
        const char* name;
        CSettingsDialogShape shape;
        bool skinChoice;
        int page;
        int tab;
        const char* shown;
    } kCases[] = {
        {"preset, no skin choice, page 1", PresetSettingsShape(), false, 1, 0, "Control Input"},
        {"preset, no skin choice, page 2", PresetSettingsShape(), false, 2, 1, "Control Output"},
        {"preset with skin choice, page 1", PresetSettingsShape(), true, 1, 1, "Control Input"},
        {"preset with skin choice, page 2", PresetSettingsShape(), true, 2, 2, "Control Output"},
        {"global, page 0", GlobalSettingsShape(), false, 0, 0, "General"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsDialogValues values(c.shape);
        auto dialog = values.MakeDialog(c.skinChoice);
        OpenSettingsDialog(*dialog, ownerWindow);
        dialog->SelectPage(c.page);
        // Pending messages are handled here, before the test reads which page is on show.
        Platform::Headless::Pump();
        EXPECT_EQ(dialog->GetTabWidget().GetSelectedTab(), c.tab);
        // The selected index alone would not prove that the visible page changed with it, so the
        // page on show is checked too.
        EXPECT_EQ(SettingsPageOnShow(dialog->GetNativeHandle()), c.shown);
        // A negative page changes nothing.
        dialog->SelectPage(-1);
        // A negative page is not taken as page 0 either: after page 2 of the preset with skin
        // choice, the tab stays 2.
        EXPECT_EQ(dialog->GetTabWidget().GetSelectedTab(), c.tab);
    }
}

// Runs the dialog once for each way to end it. Only Ok may give true; the checks on the owner are
// the same for all four endings.
TEST_F(PluginSettingsDialogTest, OkAloneEndsTheRunWithTrueAndTheOwnerGetsItsStateBack)
{
    const struct
    {
        const char* name;
        CSettingsStep end;
        bool result;
    } kCases[] = {
        {"Ok", ClickSettingsButton("Ok"), true},
        {"Cancel", ClickSettingsButton("Cancel"), false},
        {"Escape", PressSettingsKey(Platform::Vk::Escape), false},
        {"the close box",
            [](WindowHandle dialog) { EXPECT_TRUE(Platform::Headless::PressCloseBox(dialog)); },
            false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsDialogValues values(PresetSettingsShape());
        auto dialog = values.MakeDialog(true);
        // The owner gets the focus before the dialog opens, so the last check can tell that the
        // focus came back to where it was.
        Platform::SetFocus(ownerWindow);
        OpenSettingsDialog(*dialog, ownerWindow);
        // Starts false, so the check after the run also fails if the observing step never ran.
        bool wasOwnerDisabled = false;
        // Two steps: the first looks at the owner while the run is on, the second ends the run. In
        // the other order there would be no run left to observe.
        const bool result = RunSettingsDialog(*dialog,
            {[&](WindowHandle) { wasOwnerDisabled = !Platform::IsWindowEnabled(ownerWindow); },
                c.end});
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(wasOwnerDisabled);
        // Ending the run also destroys the dialog's window, so a further run needs a new creation
        // first.
        EXPECT_FALSE(dialog->IsCreated());
        EXPECT_TRUE(Platform::IsWindowEnabled(ownerWindow));
        EXPECT_EQ(Platform::GetFocus(), ownerWindow);
    }
}

TEST_F(PluginSettingsDialogTest, AnOwnerThatWasDisabledStaysDisabled)
{
    CSettingsDialogValues values(PresetSettingsShape());
    auto dialog = values.MakeDialog(true);
    OpenSettingsDialog(*dialog, ownerWindow);
    // The owner is disabled after the dialog opens but before the run starts. The run has to put
    // back the state it found, and enabling the owner without looking would fail the last check.
    Platform::EnableWindow(ownerWindow, false);
    EXPECT_TRUE(RunSettingsDialog(*dialog, {ClickSettingsButton("Ok")}));
    EXPECT_FALSE(Platform::IsWindowEnabled(ownerWindow));
}

// An earlier "Ok" must not turn a later cancel into a confirmation.
TEST_F(PluginSettingsDialogTest, ARunEndedWithEscapeAfterOneEndedWithOkReportsFalse)
{
    CSettingsDialogValues values(PresetSettingsShape());
    auto dialog = values.MakeDialog(true);
    OpenSettingsDialog(*dialog, ownerWindow);
    EXPECT_TRUE(RunSettingsDialog(*dialog, {ClickSettingsButton("Ok")}));
    // The first run destroyed the window, so the same object is created again. Keeping the object
    // is the point: a result left over from the first run would show in the second.
    OpenSettingsDialog(*dialog, ownerWindow);
    EXPECT_FALSE(RunSettingsDialog(*dialog, {PressSettingsKey(Platform::Vk::Escape)}));
}

// Goes the whole way of the saved tab: picked by a click, written to a record, read back into
// another dialog.
TEST_F(PluginSettingsDialogTest, TheTabTheUserPickedIsSavedAndANewDialogOpensOnIt)
{
    CSettingsDialogValues values(GlobalSettingsShape());
    // Declared outside the inner block because it must outlive the first dialog and feed the
    // second.
    Serialization::CMemDataObject record;
    {
        auto dialog = values.MakeDialog(true);
        OpenSettingsDialog(*dialog, ownerWindow);
        // The run is cancelled on purpose: the picked tab is kept even when the settings are not
        // confirmed.
        EXPECT_FALSE(RunSettingsDialog(*dialog,
            {[&](WindowHandle)
                { ClickSettingsTab(*dialog, {"General", "Control Input", "Control Output"}, 1); },
                ClickSettingsButton("Cancel")}));
        // The window is already gone at this point, so the dialog has to remember the tab apart
        // from its tab control.
        ASSERT_TRUE(dialog->Serialize(record));
    }
    // Both start at -1, which differs from the expected 0 and 1, so values that were never filled
    // in cannot pass.
    std::int32_t version = -1;
    std::int32_t tab = -1;
    ASSERT_TRUE(record.ReadInt32("v", version));
    ASSERT_TRUE(record.ReadInt32("tab", tab));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(tab, 1);

    auto reopened = values.MakeDialog(true);
    OpenSettingsDialog(*reopened, ownerWindow);
    // The record is read after the window exists. A newly opened dialog stands on tab 0, so tab 1
    // can only come from the record.
    ASSERT_TRUE(reopened->DeSerialize(record));
    Platform::Headless::Pump();
    EXPECT_EQ(reopened->GetTabWidget().GetSelectedTab(), 1);
    EXPECT_EQ(SettingsPageOnShow(reopened->GetNativeHandle()), "Control Input");
}

// Reading needs both "v" and "tab". Without either one DeSerialize returns false and leaves the
// selection alone.
TEST_F(PluginSettingsDialogTest, ARecordWithoutTabOrVersionChangesNothing)
{
    const struct
    {
        const char* name;
        bool hasVersion;
        bool hasTab;
    } kCases[] = {{"no tab", true, false}, {"no version", false, true}, {"empty", false, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Serialization::CMemDataObject record;
        if (c.hasVersion)
        {
            ASSERT_TRUE(record.WriteInt32("v", 0));
        }
        if (c.hasTab)
        {
            // Tab 2 differs from the opening tab 0, so a dialog that used it in spite of the
            // missing version would be noticed.
            ASSERT_TRUE(record.WriteInt32("tab", 2));
        }
        CSettingsDialogValues values(GlobalSettingsShape());
        auto dialog = values.MakeDialog(true);
        OpenSettingsDialog(*dialog, ownerWindow);
        EXPECT_FALSE(dialog->DeSerialize(record));
        EXPECT_EQ(dialog->GetTabWidget().GetSelectedTab(), 0);
    }
}

// The tabs come back once each, and the buttons end the run as before.
TEST_F(PluginSettingsDialogTest, ASecondCreationBuildsTheSameDialogAgain)
{
    CSettingsDialogValues values(GlobalSettingsShape());
    auto dialog = values.MakeDialog(true);
    OpenSettingsDialog(*dialog, ownerWindow);
    // The window is destroyed here without a run, so the second creation starts from a dialog that
    // was built but never ended by a button.
    dialog->Destroy();
    OpenSettingsDialog(*dialog, ownerWindow);
    EXPECT_EQ(SettingsTabPages(*dialog),
        (std::vector<std::string>{"General", "Control Input", "Control Output"}));
    EXPECT_FALSE(RunSettingsDialog(*dialog, {ClickSettingsButton("Cancel")}));
    OpenSettingsDialog(*dialog, ownerWindow);
    EXPECT_TRUE(RunSettingsDialog(*dialog, {ClickSettingsButton("Ok")}));
}

// The tab control and the Ok and Cancel buttons stand inside the dialog's client area, the
// dialog's margin (4) clear of its left and right edges, the tabs as far from either.
TEST_F(PluginSettingsDialogTest, TheTabsAndTheButtonsStandTheMarginInsideTheDialog)
{
    constexpr int kMargin = 4;
    CSettingsDialogValues values(GlobalSettingsShape());
    auto dialog = values.MakeDialog(true);
    OpenSettingsDialog(*dialog, ownerWindow);
    const WindowHandle window = dialog->GetNativeHandle();
    Platform::CRect client;
    ASSERT_TRUE(Platform::GetClientRect(window, client));
    // The client area's corner is turned into screen coordinates because the rectangles of the
    // tabs and buttons are compared on the screen.
    Platform::CPoint origin{0, 0};
    ASSERT_TRUE(Platform::ClientToScreen(window, origin));
    const int left = origin.x;
    // With an origin of 100 and a client width of 300, left is 100 and right 400. The tabs must
    // then reach exactly from 104 to 396, and each button must lie within that span.
    const int right = origin.x + client.GetWidth();
    const WindowHandle tabs = FindSettingsWindow(window, Platform::kTabControlClass);
    ASSERT_NE(tabs, Platform::kNoWindow);
    const Platform::CRect tabsRect = SettingsScreenRect(tabs);
    EXPECT_EQ(tabsRect.left - left, kMargin);
    EXPECT_EQ(right - tabsRect.right, kMargin);
    for (const char* const text : {"Ok", "Cancel"})
    {
        SCOPED_TRACE(text);
        const WindowHandle button = FindSettingsWindow(window, Platform::kButtonClass, text);
        ASSERT_NE(button, Platform::kNoWindow);
        const Platform::CRect rect = SettingsScreenRect(button);
        EXPECT_GE(rect.left - left, kMargin);
        EXPECT_LE(rect.right, right - kMargin);
    }
}

// A dialog whose window offers no widget to build in.
class CRootlessSettingsDialog final : public CPluginSettingsDialog
{
public:
    using CPluginSettingsDialog::CPluginSettingsDialog;

    // The cursor at the moment the dialog asks for its root object, that is, in the middle of
    // Create.
    Platform::CursorHandle cursorWhileBuilding{};

protected:
    // Notes the cursor before returning null, since the refused creation puts the earlier cursor
    // back.
    GUI::IWidget* GetRootObject() override
    {
        cursorWhileBuilding = Platform::GetCursor();
        return nullptr;
    }
};

TEST_F(PluginSettingsDialogTest, WithoutARootObjectTheWindowIsRefusedAndRunReturnsAtOnce)
{
    CSettingsDialogValues values(GlobalSettingsShape());
    // Constructed by hand because the subclass is needed. The refresh rate and the MIDI value are
    // dereferenced, so the values must hold both.
    CRootlessSettingsDialog dialog(&values.message, values.skinFile, values.inputParams,
        values.inputSettings, values.outputParams, values.outputSettings, &*values.refreshRate,
        nullptr, nullptr, nullptr, &*values.sendMIDI);
    // The hand differs from the busy cursor, so the test can tell the cursor while building from
    // the one restored afterwards.
    const Platform::CursorHandle hand =
        GUI::GetStandardCursor(static_cast<int>(GUI::ECursorType::kHand));
    Platform::SetCursor(hand);
    EXPECT_FALSE(dialog.Create(ownerWindow));
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(dialog.cursorWhileBuilding,
        GUI::GetStandardCursor(static_cast<int>(GUI::ECursorType::kAppStarting)));
    EXPECT_EQ(Platform::GetCursor(), hand);
    // A loop that waited would run this step.
    bool hasWaited = false;
    Platform::Headless::WhenIdle([&hasWaited] { hasWaited = true; });
    // Run on a dialog without a window has to return false without waiting for messages and
    // without leaving the owner disabled.
    EXPECT_FALSE(dialog.Run());
    EXPECT_FALSE(hasWaited);
    EXPECT_TRUE(Platform::IsWindowEnabled(ownerWindow));
}

TEST_F(PluginSettingsDialogTest, TheCursorShownBeforeBuildingComesBack)
{
    CSettingsDialogValues values(PresetSettingsShape());
    auto dialog = values.MakeDialog(true);
    // The cross differs from the busy cursor, so one left behind after a successful creation would
    // show.
    const Platform::CursorHandle cross =
        GUI::GetStandardCursor(static_cast<int>(GUI::ECursorType::kCross));
    Platform::SetCursor(cross);
    ASSERT_TRUE(dialog->Create(ownerWindow));
    EXPECT_EQ(Platform::GetCursor(), cross);
}

// The dialog edits the opener's copies, never the plug-in's own settings. This test plays the
// opener: it copies before the run and copies back only after Ok.
TEST_F(PluginSettingsDialogTest, ThePluginKeepsItsSettingsUntilTheOpenerCopiesThemAfterOk)
{
    const struct
    {
        const char* name;
        CSettingsStep end;
        bool pluginMIDIEnabled;
    } kCases[] = {
        {"Ok", ClickSettingsButton("Ok"), true},
        {"Cancel", ClickSettingsButton("Cancel"), false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsTestVector plugin(3);
        CSettingsDialogValues values(PresetSettingsShape());
        // The opener's copies.
        for (int i = 0; i < 3; ++i)
            values.inputSettings[i].SetMIDIEnabled(plugin[i].IsMIDIEnabled());
        // Starts true although false is expected, so the check also proves that the step inside
        // the run took place.
        bool pluginDuringRun = true;
        auto dialog = values.MakeDialog(false);
        OpenSettingsDialog(*dialog, ownerWindow);
        const bool confirmed = RunSettingsDialog(*dialog,
            {[&](WindowHandle native)
                {
                    // The first row's MIDI switch, below the two switches and the
                    // all-parameters row.
                    ClickSettingsControl(SettingsControlRows(native)[3][0]);
                    // Read straight after the click, while the dialog is still open: the switch
                    // has changed the copy but must not have reached the plug-in.
                    pluginDuringRun = plugin[0].midiEnabled;
                },
                c.end});
        // The copy holds the change after Cancel too. What keeps it from the plug-in is only that
        // the opener does not copy back.
        EXPECT_TRUE(values.inputSettings[0].midiEnabled);
        EXPECT_FALSE(pluginDuringRun);
        // The opener copies back after "Ok" only.
        if (confirmed)
            for (int i = 0; i < 3; ++i)
                plugin[i].SetMIDIEnabled(values.inputSettings[i].IsMIDIEnabled());
        // Row 0 starts with MIDI off. After Ok the copy's true is carried over; after Cancel the
        // plug-in still has false.
        EXPECT_EQ(plugin[0].midiEnabled, c.pluginMIDIEnabled);
    }
}

TEST_F(PluginSettingsDialogTest, EachPageLooksAsItsReference)
{
    const struct
    {
        int page;
        const char* reference;
    } kCases[] = {
        {CPluginSettingsDialog::kGeneralPage, "gui/plugin-settings/general-page.png"},
        {CPluginSettingsDialog::kControlInputPage, "gui/plugin-settings/control-input-page.png"},
        {CPluginSettingsDialog::kControlOutputPage, "gui/plugin-settings/control-output-page.png"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.reference);
        // The preset form with its switches, and a refresh rate as the global form has it.
        CSettingsDialogShape shape;
        shape.hasRefreshRate = true;
        CSettingsDialogValues values(shape);
        // Fixed values that the reference pictures depend on: input 1 with MIDI on, channel 2 and
        // number 7, output 0 with curve 0. Changing them means new pictures.
        values.inputSettings[1].midiEnabled = true;
        values.inputSettings[1].channel = 2;
        values.inputSettings[1].number = 7;
        values.outputSettings[0].curve = 0;
        auto dialog = values.MakeDialog(true);
        dialog->SetTitle("Synth Current Preset Settings");
        OpenSettingsDialog(*dialog, ownerWindow);
        dialog->SelectPage(c.page);
        Platform::Headless::Pump();
        cairo_surface_t* const capture =
            Platform::Headless::Capture(dialog->GetNativeHandle(), true);
        EXPECT_TRUE(Corvex::Testing::MatchesReference(capture, c.reference, {8, 0.002}));
        // The capture belongs to the caller. The comparison above is an EXPECT, so the surface is
        // released after a mismatch as well.
        cairo_surface_destroy(capture);
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
