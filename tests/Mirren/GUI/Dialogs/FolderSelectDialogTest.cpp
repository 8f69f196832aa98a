// The folder dialog: the initial folder selected through the browser's callback, the owner and
// DPI context of the call, the path handed back, and false without one.
#include "DialogsTestSupport.h"

#include "Mirren/GUI/Dialogs/FolderSelectDialog.h"

#include "Platform/CommonDialogs.h"

#include <optional>

namespace Mirren::GUI::Dialogs::Testing
{
namespace
{

// Stands in for the user at the folder browser and keeps what each call asked for. The owner
// window, the message boxes and the noted DPI context come from the base fixture.
class FolderSelectDialogTest : public CDialogTest
{
protected:
    // Answers the browser with the folder (none: a cancel), keeping each request.
    void AnswerFolder(std::optional<std::string> folder)
    {
        Platform::Headless::CDialogResponder responder;
        // The folder is held by value, as the responder runs after this method has returned.
        responder.folder = [this, folder](const Platform::CFolderRequest& request)
        {
            NoteDialogContext();
            requests.push_back(request);
            return folder;
        };
        Respond(std::move(responder));
    }

    std::vector<Platform::CFolderRequest> requests;
};

// The path is tidied before it is selected: "." goes, "loops/.." cancels out and the closing slash
// is dropped. An empty folder and a null one both select nothing.
TEST_F(FolderSelectDialogTest, InitialFolderIsSelectedWhenTheBrowserOpens)
{
    const struct
    {
        const char* initialFolder;
        const char* expectedSelection;
    } kCases[] = {
        {"/music/./loops/../takes/", "/music/takes"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expectedSelection);
        requests.clear();
        AnswerFolder("/chosen/folder");
        CFolderSelectDialog dialog;
        dialog.SetInitialFolder(c.initialFolder);
        char* result = nullptr;
        EXPECT_TRUE(dialog.Run(owner.get(), &result));
        // Run hands over an array that the caller must free with delete[]; taking it at once frees
        // it even when an ASSERT below leaves the test.
        const std::unique_ptr<char[]> path(result);
        ASSERT_NE(path, nullptr);
        EXPECT_STREQ(path.get(), "/chosen/folder");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].initialSelection, c.expectedSelection);
        EXPECT_EQ(requests[0].owner, ownerWindow);
        EXPECT_EQ(requests[0].flags,
            Platform::Bif::ReturnOnlyFsDirs | Platform::Bif::NewDialogStyle);
        EXPECT_EQ(requests[0].title, "");
        // The browser runs DPI-unaware, unlike the file dialogs, and the thread's earlier context
        // is back once Run returns.
        EXPECT_EQ(dialogContext, Platform::DpiContext::Unaware);
        EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), Platform::DpiContext::SystemAware);
    }
}

TEST_F(FolderSelectDialogTest, NoFolderWithAPathGivesFalseAndNoResult)
{
    // A cancel, and a folder whose path is longer than the 260 bytes of the path buffer.
    const std::optional<std::string> kAnswers[] = {std::nullopt, "/" + std::string(300, 'f')};
    for (const auto& answer : kAnswers)
    {
        AnswerFolder(answer);
        CFolderSelectDialog dialog;
        dialog.SetInitialFolder("/music");
        // Starts the result off as non-null, so the null below proves that Run stored it.
        static char untouched = 0;
        char* result = &untouched;
        EXPECT_FALSE(dialog.Run(owner.get(), &result));
        EXPECT_EQ(result, nullptr);
    }
    // Both answers came from a browser that was really opened; neither ends in an error box, not
    // even the path that is too long.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FolderSelectDialogTest, NullOwnerGivesAnOwnerlessBrowserAndNullResultNone)
{
    AnswerFolder("/chosen");
    CFolderSelectDialog dialog;
    // Without a place for the path, Run gives false and opens no browser.
    EXPECT_FALSE(dialog.Run(owner.get(), nullptr));
    EXPECT_TRUE(requests.empty());
    char* result = nullptr;
    EXPECT_TRUE(dialog.Run(nullptr, &result));
    delete[] result;
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, Platform::kNoWindow);
}

} // namespace
} // namespace Mirren::GUI::Dialogs::Testing
