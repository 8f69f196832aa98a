// The folder selection action: the initial folder found in the root folders, and the choice
// written back relative to them, outside any gesture.
#include "GUIActionsTestSupport.h"

#include <filesystem>

namespace Mirren::AppEngine::GUIActions::Testing
{
namespace
{

// Fixture that answers the folder dialog and records the folder each request starts from.
class LaunchFolderSelectDialogActionTest : public CGuiActionTest
{
protected:
    void AnswerFolder(std::optional<std::string> folder)
    {
        // An empty optional stands for a cancel. Calling this again replaces the earlier answer,
        // while the recorded selections keep growing.
        Platform::Headless::CDialogResponder responder;
        responder.folder = [this, folder](const Platform::CFolderRequest& request)
        {
            selections.push_back(request.initialSelection);
            return folder;
        };
        Platform::Headless::SetDialogResponder(std::move(responder));
    }

    std::vector<std::string> selections;
};

TEST_F(LaunchFolderSelectDialogActionTest, TheFolderIsFoundInTheRootsAndWrittenBackRelative)
{
    const std::string rootA = temp / "R1";
    const std::string rootB = temp / "R2";
    // Both roots exist, but only the second has a Presets folder, so the search has to go past the
    // first to find the initial selection.
    std::filesystem::create_directories(rootA);
    std::filesystem::create_directories(rootB + "/Presets");
    std::filesystem::create_directories(rootB + "/Other");
    CGuiActionModel built(WriteModelFile(
        temp, "  <STRING id=\"folder\"/>\n"
              "  <ACTION id=\"pick\" type=\"DisplayFolderSelectDialog\" "
              "file_path_string_id=\"folder\" root_path=\"" + rootA + ";" + rootB + "\"/>\n"));
    ASSERT_TRUE(built.isParsed);
    // The value is set before listening starts, so the journal holds only what the action writes.
    built.String("folder").SetValue("Presets");
    built.JournalString("folder");
    AnswerFolder(rootB + "/Other");
    built.Run("pick");

    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0], rootB + "/Presets");
    // The journal also listens for the string's begin and end events, so this single line shows
    // that the folder is written without a gesture, unlike the file dialog's strings. The choice
    // under rootB loses its root and becomes "Other".
    const std::vector<std::string> expected = {"folder = Other"};
    EXPECT_EQ(built.journal, expected);

    // A cancel leaves the string alone.
    AnswerFolder(std::nullopt);
    // The string still holds "Other" from the first run, and the cancel must not clear it or put
    // "Presets" back.
    built.Run("pick");
    EXPECT_EQ(std::string(built.String("folder").GetValue()), "Other");
}

TEST_F(LaunchFolderSelectDialogActionTest, AMistypedStringIsLoggedAndTheDialogStillOpens)
{
    // The id names a PARAM where a string is needed, so the lookup finds an object of the wrong
    // type and the Bind fails.
    CGuiActionModel built(WriteModelFile(
        temp, "  <PARAM id=\"folder\"/>\n"
              "  <ACTION id=\"pick\" type=\"DisplayFolderSelectDialog\" "
              "file_path_string_id=\"folder\"/>\n"));
    const std::vector<std::string> expected = {
        "0|folder: Unknown writable string identifier (wrong object type).",
        kBindFailedBuildMessage};
    EXPECT_EQ(built.Messages(), expected);
    AnswerFolder(std::string("/tmp"));
    // There is no string to read a start folder from or to write the choice to, so only the
    // opening of the dialog is checked.
    built.Run("pick");
    EXPECT_EQ(selections.size(), 1u);
}

} // namespace
} // namespace Mirren::AppEngine::GUIActions::Testing
