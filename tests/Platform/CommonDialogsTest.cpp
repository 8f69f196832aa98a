// The common dialogs answered by the headless desktop's responder: each request as the records
// describe it, the answers written back, cancels, extended errors, colour previews in order.
#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/GlobalMemory.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/MessageBox.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform
{
namespace
{

// Names and patterns alternate, each ended by a null. The last written null and the one the
// literal adds itself form the empty string that ends the list.
constexpr char kPresetFilters[] = "Presets\0*.vxp\0All files\0*.*\0";
// Both the size of the file buffer and the size the records state for it, so the two cannot drift
// apart.
constexpr std::uint32_t kFileBufferSize = 520;

// A fresh headless desktop and a folder of the test's own with one file in it.
class CommonDialogsTest : public Testing::CWindowTest
{
protected:
    // The base class sets up the desktop first, because the owner window and the reporter belong
    // to it. The folder is removed before it is created, so files left by an earlier run cannot
    // change which names exist.
    void SetUp() override
    {
        CWindowTest::SetUp();
        folder = std::filesystem::path(::testing::TempDir()) / "corvex-common-dialogs";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        existing = (folder / "Warm Pad.vxp").string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a test looks for it.
        std::ofstream(existing) << "preset";
        owner = MakeWindow(Style::Popup, kNoWindow);
        // Requests that no responder answers end up in reports as text, where a test can expect
        // them or expect none.
        Headless::SetUnscriptedReporter(
            [this](const std::string& what) { reports.push_back(what); });
    }

    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        CWindowTest::TearDown();
    }

    // A record over the test's file buffer, with two filters and the second selected.
    COpenFileName MakeRecord(std::uint32_t flags)
    {
        // The record points into the fixture's buffers, so making a new one wipes the path the
        // last one received. A test that wants a starting name must write it after this call, and
        // a buffer still empty after a cancel proves that nothing was written.
        std::memset(file, 0, sizeof(file));
        COpenFileName record;
        record.owner = owner;
        record.filter = kPresetFilters;
        record.filterIndex = 2;
        record.file = file;
        record.maxFile = kFileBufferSize;
        record.fileTitle = fileTitle;
        record.maxFileTitle = sizeof(fileTitle);
        record.initialDir = "/home/user/Presets";
        record.title = "Load Preset";
        record.flags = flags;
        return record;
    }

    // Answers file dialogs with the path (none: cancel) and the filter, recording each request.
    void AnswerFiles(std::optional<std::string> path, std::uint32_t filterIndex = 0)
    {
        // One path, repeated: each dialog gets the same answer however often it opens.
        AnswerFilesInTurn({path}, filterIndex, true);
    }

    // Answers the file dialogs opened one after another with the paths in turn, and every one
    // after the last with a cancel (or, repeating, with the last path again).
    void AnswerFilesInTurn(std::vector<std::optional<std::string>> paths,
                           std::uint32_t filterIndex = 0, bool isRepeating = false)
    {
        Headless::CDialogResponder responder;
        // The responder is copied where it is kept: the count of answers given is shared.
        auto next = std::make_shared<std::size_t>(0);
        // The responder is called after this function has returned, so the paths and the filter
        // are captured by value.
        responder.file = [this, paths, filterIndex, isRepeating, next](const CFileRequest& request)
        {
            fileRequests.push_back(request);
            // Past the end, a default answer stands for a cancel. Repeating reads the last path,
            // so the list must then hold at least one.
            if (*next >= paths.size())
                return isRepeating ? CFileAnswer{paths.back(), filterIndex} : CFileAnswer{};
            return CFileAnswer{paths[(*next)++], filterIndex};
        };
        // The answer is read when the box is shown, so a test may set overwriteAnswer after
        // installing the responder.
        responder.messageBox = [this](const CMessageBoxRequest& request)
        {
            boxes.push_back(request);
            return overwriteAnswer;
        };
        Headless::SetDialogResponder(responder);
    }

    std::filesystem::path folder;
    std::string existing;
    WindowHandle owner = kNoWindow;
    char file[kFileBufferSize] = {};
    char fileTitle[64] = {};
    // Requests pile up over a test; one that counts them per case has to clear this and boxes
    // itself.
    std::vector<CFileRequest> fileRequests;
    std::vector<CMessageBoxRequest> boxes;
    // No unless a test says otherwise, so a question that was not expected does not pass as
    // consent to overwrite.
    int overwriteAnswer = DialogId::No;
    std::vector<std::string> reports;
};

TEST_F(CommonDialogsTest, OpenFileSeesTheRecordAndWritesThePathBack)
{
    // The record selects filter 2 and the answer filter 1, so the check of filterIndex at the end
    // can only pass if the answer was written back.
    AnswerFiles(existing, 1);
    COpenFileName record = MakeRecord(Ofn::FileMustExist | Ofn::HideReadOnly |
        Ofn::DontAddToRecent);
    // Written after MakeRecord, which clears the buffer. The dialog must offer it as the file
    // name.
    std::strcpy(file, "Init.vxp");
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    ASSERT_EQ(fileRequests.size(), 1u);
    const CFileRequest& request = fileRequests[0];
    EXPECT_FALSE(request.isSave);
    EXPECT_EQ(request.owner, owner);
    const std::vector<std::pair<std::string, std::string>> filters = {
        {"Presets", "*.vxp"}, {"All files", "*.*"}};
    EXPECT_EQ(request.filters, filters);
    EXPECT_EQ(request.filterIndex, 2u);
    EXPECT_EQ(request.initialFolder, "/home/user/Presets");
    EXPECT_EQ(request.fileName, "Init.vxp");
    EXPECT_EQ(request.title, "Load Preset");
    EXPECT_EQ(request.flags, Ofn::FileMustExist | Ofn::HideReadOnly | Ofn::DontAddToRecent);

    EXPECT_EQ(std::string(file), existing);
    // Both offsets count from the start of the buffer. The extension begins after the dot, so for
    // "Warm Pad.vxp" it lies 9 characters past the file name.
    EXPECT_EQ(std::string(file + record.fileOffset), "Warm Pad.vxp");
    EXPECT_EQ(std::string(file + record.fileExtension), "vxp");
    EXPECT_EQ(std::string(fileTitle), "Warm Pad.vxp");
    EXPECT_EQ(record.filterIndex, 1u);
}

TEST_F(CommonDialogsTest, CancelsAndRequestsThatCannotBeServed)
{
    const std::string missing = (folder / "Gone.vxp").string();
    // The name alone has 600 characters and so cannot fit in the 520 of the buffer.
    const std::string longPath = (folder / std::string(600, 'x')).string();
    // An error of 0 stands for a cancel: the call fails just the same, and only
    // CommDlgExtendedError tells the two apart. In the last case the buffer pointer is still set;
    // a maxFile of 0 is what makes it count as no buffer.
    const struct
    {
        const char* what;
        std::optional<std::string> answer;
        std::uint32_t maxFile;
        std::uint32_t flags;
        std::uint32_t error;
    } kCases[] = {
        {"cancel", std::nullopt, kFileBufferSize, Ofn::FileMustExist, 0},
        // No file chosen is a cancel, whatever the flags ask of a chosen one.
        {"an empty path", std::string(), kFileBufferSize, 0, 0},
        {"a path longer than the buffer", longPath, kFileBufferSize, 0, Fnerr::BufferTooSmall},
        {"a buffer of eight bytes", existing, 8, Ofn::FileMustExist, Fnerr::BufferTooSmall},
        {"a missing file that must exist", missing, kFileBufferSize, Ofn::FileMustExist,
            Fnerr::InvalidFileName},
        {"no file buffer", existing, 0, Ofn::FileMustExist, Cderr::Initialization},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        AnswerFiles(c.answer);
        COpenFileName record = MakeRecord(c.flags);
        record.maxFile = c.maxFile;
        EXPECT_FALSE(GetOpenFileName(record));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        // When the path does not fit, the first two bytes of the buffer hold the size it needs,
        // counting the closing null. They are copied out because a char array need not be aligned
        // for a 16-bit read.
        if (c.error == Fnerr::BufferTooSmall)
        {
            std::uint16_t needed = 0;
            std::memcpy(&needed, file, sizeof(needed));
            EXPECT_EQ(needed, c.answer->size() + 1);
        }
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(CommonDialogsTest, SaveAddsTheDefaultExtensionAndAsksBeforeOverwriting)
{
    AnswerFiles((folder / "New").string());
    COpenFileName record = MakeRecord(Ofn::OverwritePrompt);
    record.defaultExtension = "vxp";
    ASSERT_TRUE(GetSaveFileName(record));
    EXPECT_TRUE(fileRequests.back().isSave);
    EXPECT_EQ(std::string(file), (folder / "New.vxp").string());
    // Nothing in the folder is called New.vxp, so there is nothing to ask about.
    EXPECT_TRUE(boxes.empty());

    // The name typed without its extension names the existing file too, once the default
    // extension is added: the dialog asks about that file. No opens the dialog again in that
    // file's folder with its name, where a cancel keeps the old file and another name saves.
    const std::string typedWithoutExtension = (folder / "Warm Pad").string();
    const std::string other = (folder / "Other.vxp").string();
    // Each case gives the first path chosen, the answer to the question, the path chosen if the
    // dialog opens again, and the name saved, where an empty one means that the call fails. The
    // first member is a reference, so the strings it names must outlive the loop.
    const struct
    {
        const std::string& answered;
        int answer;
        std::optional<std::string> thenAnswered;
        const char* saved;
    } kCases[] = {
        {existing, DialogId::No, std::nullopt, ""},
        {existing, DialogId::No, other, "Other.vxp"},
        {existing, DialogId::Yes, std::nullopt, "Warm Pad.vxp"},
        {typedWithoutExtension, DialogId::No, std::nullopt, ""},
        {typedWithoutExtension, DialogId::Yes, std::nullopt, "Warm Pad.vxp"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.answered + " " + std::to_string(c.answer) + " " +
                     c.thenAnswered.value_or("(cancel)"));
        // Not repeating: if the dialog came up a third time it would be cancelled instead of
        // getting the first path again.
        AnswerFilesInTurn({c.answered, c.thenAnswered});
        overwriteAnswer = c.answer;
        boxes.clear();
        fileRequests.clear();
        // A fresh record also empties the file buffer, which still holds the path saved by the
        // previous case.
        record = MakeRecord(Ofn::OverwritePrompt);
        record.defaultExtension = "vxp";
        const bool isSaved = *c.saved != '\0';
        EXPECT_EQ(GetSaveFileName(record), isSaved);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        // One box even where Other.vxp is chosen after No, since no such file exists and the
        // second choice raises no question.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, owner);
        EXPECT_EQ(boxes[0].caption, "Load Preset");
        // The text names the full path with its extension, also in the cases where "Warm Pad" was
        // typed without it.
        EXPECT_EQ(boxes[0].text, existing + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(boxes[0].flags, Mb::YesNo | Mb::IconWarning);
        EXPECT_EQ(std::string(file), isSaved ? (folder / c.saved).string() : std::string());
        // Yes ends with the first dialog; No brings up exactly one more.
        ASSERT_EQ(fileRequests.size(), c.answer == DialogId::No ? 2u : 1u);
        if (c.answer == DialogId::No)
        {
            EXPECT_EQ(fileRequests[1].initialFolder, folder.string());
            EXPECT_EQ(fileRequests[1].fileName, "Warm Pad.vxp");
            EXPECT_TRUE(fileRequests[1].isSave);
        }
    }
}

TEST_F(CommonDialogsTest, AnUnscriptedFileDialogIsReported)
{
    // No responder is installed in this test, so the request fails and is reported.
    COpenFileName record = MakeRecord(0);
    EXPECT_FALSE(GetSaveFileName(record));
    EXPECT_EQ(reports, std::vector<std::string>{"a save file dialog"});
}

// The initial folder comes through the data of the browse record. It can be set only once the
// browser says it is initialised, and null data leaves the browser without a selection. The 1 in
// wParam says that the selection is given as a path, not as an item list.
int SelectInitialFolder(WindowHandle browser, MessageId message, LParam, LParam data)
{
    if (message == Bffm::Initialized && data != 0)
        SendMessage(browser, Bffm::SetSelection, 1, data);
    return 0;
}

TEST_F(CommonDialogsTest, TheFolderBrowserSelectsThroughItsCallbackAndAnswersAPath)
{
    const struct
    {
        const char* initial;
        std::optional<std::string> answer;
        const char* selection;
    } kCases[] = {
        {"/home/user/Music", std::string("/home/user/Music/Loops"), "/home/user/Music"},
        {nullptr, std::string("/srv"), ""},
        {"/home", std::nullopt, "/home"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.selection);
        std::vector<CFolderRequest> requests;
        Headless::CDialogResponder responder;
        // Captures the locals of this pass by reference, so it may be called only until the pass
        // ends; the next pass installs its own.
        responder.folder = [&](const CFolderRequest& request)
        {
            requests.push_back(request);
            return c.answer;
        };
        Headless::SetDialogResponder(responder);
        char displayName[kMaxPath] = {};
        CBrowseInfo info;
        info.owner = owner;
        info.displayName = displayName;
        info.title = "Choose the sample folder";
        info.flags = Bif::ReturnOnlyFsDirs | Bif::NewDialogStyle;
        info.callback = &SelectInitialFolder;
        info.data = reinterpret_cast<LParam>(c.initial);
        CItemIdList* const list = SHBrowseForFolder(info);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].owner, owner);
        EXPECT_EQ(requests[0].title, "Choose the sample folder");
        // ReturnOnlyFsDirs is 1 and NewDialogStyle is 64, so the flags must arrive unchanged as
        // 65.
        EXPECT_EQ(requests[0].flags, 65u);
        // No field of the record holds this folder as a selection; it gets here only through the
        // message the callback sends.
        EXPECT_EQ(requests[0].initialSelection, c.selection);
        if (!c.answer.has_value())
        {
            EXPECT_EQ(list, nullptr);
            // A cancel gives no list, so there is nothing to read or to free.
            continue;
        }
        ASSERT_NE(list, nullptr);
        char path[kMaxPath] = {};
        ASSERT_TRUE(SHGetPathFromIDList(list, path));
        EXPECT_EQ(std::string(path), *c.answer);
        // The display name is the last part of the path alone: "Loops" for
        // "/home/user/Music/Loops" and "srv" for "/srv".
        EXPECT_EQ(std::string(displayName), c.answer->substr(c.answer->rfind('/') + 1));
        // The list belongs to the caller, who has to free it after reading the path.
        CoTaskMemFree(list);
    }
}

// What the colour hook of the tests saw: the colour shown at each command.
std::vector<ColorRef> previewedColors;

// The hook is a plain function and cannot capture a test's locals, so it records into a variable
// of the namespace, which each pass clears first. It asks the chooser for its colour at each
// command and skips the record if there is none to give.
std::uintptr_t RecordPreview(WindowHandle chooser, MessageId message, WParam, LParam)
{
    ColorRef color = 0;
    if (message == Msg::Command && GetChooserColor(chooser, color))
        previewedColors.push_back(color);
    return 0;
}

TEST_F(CommonDialogsTest, TheColourChooserShowsEachTriedColourToTheHook)
{
    const ColorRef red = MakeRgb(255, 0, 0);
    const ColorRef green = MakeRgb(0, 255, 0);
    const ColorRef blue = MakeRgb(0, 0, 255);
    const struct
    {
        const char* what;
        std::optional<ColorRef> chosen;
        bool isChosen;
        ColorRef result;
    } kCases[] = {
        {"chosen", green, true, green},
        {"cancelled", std::nullopt, false, red},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        previewedColors.clear();
        std::vector<CColorRequest> requests;
        Headless::CDialogResponder responder;
        responder.color = [&](const CColorRequest& request)
        {
            requests.push_back(request);
            // The chooser tries blue, then green, and only then is the choice made or cancelled.
            // New custom colours come only with a chosen colour.
            CColorAnswer answer{{blue, green}, c.chosen, std::nullopt};
            if (c.chosen.has_value())
                answer.customColors = std::vector<ColorRef>(16, blue);
            return answer;
        };
        Headless::SetDialogResponder(responder);
        ColorRef custom[16] = {};
        // A single colour in the middle of the array shows that the request carries each one at
        // its own place.
        custom[3] = green;
        CChooseColor record;
        record.owner = owner;
        record.result = red;
        record.customColors = custom;
        record.flags = Cc::RgbInit | Cc::FullOpen | Cc::EnableHook | Cc::AnyColor;
        record.hook = &RecordPreview;
        EXPECT_EQ(ChooseColor(record), c.isChosen);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].initialColor, red);
        // The sum of the four flags set above: 1 + 2 + 16 + 256.
        EXPECT_EQ(requests[0].flags, 275u);
        EXPECT_EQ(requests[0].customColors[3], green);
        // The same in both cases: a cancel comes after the previews, and the chosen green is not
        // shown a second time.
        EXPECT_EQ(previewedColors, (std::vector<ColorRef>{blue, green}));
        // A cancel leaves the red the record came with, although the hook has already seen two
        // other colours.
        EXPECT_EQ(record.result, c.result);
        // The custom colours are written back only with a choice; after a cancel the first is
        // still 0.
        EXPECT_EQ(custom[0], c.isChosen ? blue : 0u);
    }
    ColorRef color = 0;
    // The owner is an ordinary window and not a chooser, so it has no colour to give.
    EXPECT_FALSE(GetChooserColor(owner, color));
}

TEST_F(CommonDialogsTest, TheColourChooserNeedsCustomColours)
{
    // A default record has no array of custom colours. It is refused before any dialog is asked
    // for, so nothing is reported although no responder is installed.
    CChooseColor record;
    EXPECT_FALSE(ChooseColor(record));
    EXPECT_EQ(CommDlgExtendedError(), Cderr::Initialization);
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace Platform
