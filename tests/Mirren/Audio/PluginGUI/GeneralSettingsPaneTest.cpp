// The "General" settings page on the headless desktop: the rows each form of the dialog shows,
// "Use global skin" switching the skin file row off and on, the refresh rate box, the skin file
// dialog with its starting file, choice and cancel, and a page with nothing to show.
#include "SettingsDialogTestSupport.h"

#include "Mirren/GUI/FrameWindow.h"
#include "Platform/DialogProvider.h"

#include <filesystem>
#include <fstream>

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// Extends the shared settings fixture with the one step its dialog tests have in common; the last
// test builds the pane by itself and does without it.
class GeneralSettingsPaneTest : public CSettingsDialogTest
{
protected:
    // The General page's rows of the dialog, opened over values.
    std::vector<std::vector<WindowHandle>> OpenGeneralRows(CSettingsDialogValues& values,
        bool skinChoice)
    {
        // Stored in the fixture and not in a local, so the window stays open and the returned
        // handles stay usable after this method ends. The next call replaces the dialog, and
        // handles from the earlier one must not be used any more.
        dialog = values.MakeDialog(skinChoice);
        OpenSettingsDialog(*dialog, ownerWindow);
        // A fatal ASSERT cannot be used in a function that returns a value, so a wrong page is
        // reported and the rows are still returned.
        EXPECT_EQ(SettingsPageOnShow(dialog->GetNativeHandle()), "General");
        // The outer index is the row from top to bottom, the inner one the control within the row
        // from left to right; rows[1][1] is the second control of the second row.
        return SettingsControlRows(dialog->GetNativeHandle());
    }
};

// The default shape, which gives a page with "Use global skin" and without a refresh rate.
CSettingsDialogShape GeneralPresetShape()
{
    return CSettingsDialogShape();
}

CSettingsDialogShape GeneralGlobalShape()
{
    CSettingsDialogShape shape;
    shape.hasRefreshRate = true;
    shape.hasUseGlobal = false;
    return shape;
}

TEST_F(GeneralSettingsPaneTest, UseGlobalSkinSwitchesTheSkinFileRowOffAndOn)
{
    CSettingsDialogValues& values = MakeValues(GeneralPresetShape());
    // Switched on before the dialog opens, so the first checks cover the row's state at opening,
    // before any click.
    values.useGlobalSkin->SetValue(true);
    const auto rows = OpenGeneralRows(values, true);
    // "Use global skin", then the skin file box and "Browse...": no refresh rate.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 1u);
    ASSERT_EQ(rows[1].size(), 2u);
    const WindowHandle useGlobal = rows[0][0];
    const WindowHandle skinBox = rows[1][0];
    const WindowHandle browse = rows[1][1];
    EXPECT_EQ(Platform::GetWindowText(browse), "Browse...");
    EXPECT_EQ(SettingsControlText(skinBox), "/skins/Blue.xml");
    EXPECT_TRUE(IsSettingsChecked(useGlobal));
    EXPECT_FALSE(Platform::IsWindowEnabled(skinBox));
    EXPECT_FALSE(Platform::IsWindowEnabled(browse));

    // One click has to do two things: change the value behind the box and enable both controls of
    // the skin file row. The second click below checks the way back.
    ClickSettingsControl(useGlobal);
    EXPECT_FALSE(values.useGlobalSkin->GetValue());
    EXPECT_TRUE(Platform::IsWindowEnabled(skinBox));
    EXPECT_TRUE(Platform::IsWindowEnabled(browse));

    ClickSettingsControl(useGlobal);
    EXPECT_TRUE(values.useGlobalSkin->GetValue());
    EXPECT_FALSE(Platform::IsWindowEnabled(skinBox));
    EXPECT_FALSE(Platform::IsWindowEnabled(browse));
}

TEST_F(GeneralSettingsPaneTest, TheGlobalFormHasNoUseGlobalRowAndAnEnabledSkinFileRow)
{
    CSettingsDialogValues& values = MakeValues(GeneralGlobalShape());
    const auto rows = OpenGeneralRows(values, true);
    // The skin file row, then the refresh rate row.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    ASSERT_EQ(rows[1].size(), 1u);
    EXPECT_EQ(Platform::GetClassName(rows[0][0]), Platform::kEditClass);
    EXPECT_TRUE(Platform::IsWindowEnabled(rows[0][0]));
    EXPECT_TRUE(Platform::IsWindowEnabled(rows[0][1]));
    EXPECT_EQ(Platform::GetClassName(rows[1][0]), Platform::kEditClass);
}

TEST_F(GeneralSettingsPaneTest, TheRefreshRateShowsAsAWholeNumberAndTakesTypedRates)
{
    CSettingsDialogValues& values = MakeValues(GeneralGlobalShape());
    const auto rows = OpenGeneralRows(values, false);
    // Skin choice off: the refresh rate row alone.
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 1u);
    const WindowHandle rate = rows[0][0];
    // The value is a double, but the box must show it without decimals. The same holds for 45
    // after typing.
    EXPECT_EQ(SettingsControlText(rate), "20");
    TypeIntoSettingsBox(rate, "45");
    EXPECT_DOUBLE_EQ(values.refreshRate->GetValue(), 45.0);
    EXPECT_EQ(SettingsControlText(rate), "45");
}

TEST_F(GeneralSettingsPaneTest, BrowseStartsOnAnExistingFileAndAChoiceReplacesTheText)
{
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "corvex-settings-skins";
    // Clears what an earlier run may have left, since a failed ASSERT in the loop returns before
    // the removal at the end.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string existing = (folder / "Blue.xml").string();
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before any dialog looks for it.
    std::ofstream(existing) << "<skin/>";
    const std::string chosen = (folder / "Green.xml").string();
    std::ofstream(chosen) << "<skin/>";
    // This path is never created, so it stands for a text that names no file.
    const std::string missing = (folder / "Gone.xml").string();

    const struct
    {
        const char* name;
        std::string text;
        // No value plays the user cancelling the file dialog, after which the text must be what it
        // was.
        std::optional<std::string> answer;
        // The text is offered as the starting file only if that file exists; a missing file or an
        // empty text gives an empty name.
        std::string startFile;
        std::string result;
    } kCases[] = {
        {"an existing file, another chosen", existing, chosen, existing, chosen},
        {"an existing file, cancelled", existing, std::nullopt, existing, existing},
        {"a missing file, another chosen", missing, chosen, "", chosen},
        {"an empty text, cancelled", "", std::nullopt, "", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Platform::CFileRequest> requests;
        Platform::Headless::CDialogResponder responder;
        // Plays the user: it records the request for the checks below and answers at once. It is
        // installed before the click on "Browse..." because that click is what asks for a file.
        responder.file = [&requests, answer = c.answer](const Platform::CFileRequest& request)
        {
            requests.push_back(request);
            return Platform::CFileAnswer{answer, 0};
        };
        Platform::Headless::SetDialogResponder(std::move(responder));
        CSettingsDialogValues& values = MakeValues(GeneralGlobalShape());
        values.skinFile.SetValue(c.text.c_str());
        const auto rows = OpenGeneralRows(values, true);
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(rows[0].size(), 2u);
        // On the global form the skin file row comes first, so rows[0][1] is "Browse...".
        ClickSettingsControl(rows[0][1]);
        // Fatal, because the checks below read requests[0]. It also shows that one click asks
        // exactly once.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_FALSE(requests[0].isSave);
        ASSERT_EQ(requests[0].filters.size(), 1u);
        EXPECT_EQ(requests[0].filters[0].first, "Skin Files (*.xml)");
        EXPECT_EQ(requests[0].filters[0].second, "*.xml");
        EXPECT_EQ(requests[0].fileName, c.startFile);
        // The value and the box are compared separately, since a choice has to reach both.
        EXPECT_EQ(std::string(values.skinFile.GetValue()), c.result);
        EXPECT_EQ(SettingsControlText(rows[0][0]), c.result);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(GeneralSettingsPaneTest, NoSkinChoiceAndNoRefreshRateGiveAnEmptyPage)
{
    CSettingsDialogValues& values = MakeValues(GeneralPresetShape());
    GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(ownerWindow));
    // Built directly and not through the dialog, with null in place of the two optional values.
    // Turning the skin choice off as well leaves no row to show.
    CGeneralSettingsPane pane(values.skinFile, nullptr, nullptr);
    pane.SetSkinChoiceEnabled(false);
    ASSERT_TRUE(pane.CreateInWindow(&frame));
    Platform::Headless::Pump();
    std::vector<WindowHandle> below;
    CollectSettingsWindows(pane.GetNativeHandle(), below);
    // Other kinds of window may exist under the pane; only buttons and edit boxes would mean that
    // a row was made.
    for (WindowHandle window : below)
    {
        const std::string className = Platform::GetClassName(window);
        EXPECT_NE(className, Platform::kButtonClass);
        EXPECT_NE(className, Platform::kEditClass);
    }
    // Takes the windows down while the pane object still exists. At the end of the scope the pane
    // would go first, being declared after the frame.
    frame.Destroy();
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
