// The open and save dialogs: the record the window system's dialog receives (folder and file name
// placement, filters, flags, owner and DPI context), the path handed back, silence on a cancel
// and the error box after a failure.
#include "DialogsTestSupport.h"

#include "Mirren/GUI/Dialogs/FileOpenDialog.h"
#include "Mirren/GUI/Dialogs/FileSaveDialog.h"

#include "Platform/CommonDialogs.h"
#include "Platform/LastError.h"
#include "Platform/MessageBox.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace Mirren::GUI::Dialogs::Testing
{
namespace
{

using CPathResult = std::unique_ptr<char[]>;

// An open dialog that keeps what its system call received, so that the record itself can be
// read, and whose folder placement can be that of older systems.
class CRecordingFileDialog final : public CFileDialog
{
public:
    explicit CRecordingFileDialog(bool folderInFileField)
    {
        // Replaces whatever placement the base constructor chose. With false the tests below
        // expect a folder in initialDir; with true it may travel in the file field.
        useFileNameForFolder = folderInFileField;
    }

    // What a derived dialog may change beyond the setters.
    void ShowReadOnlyAndKeepFromRecent()
    {
        // These two fields have no setter used here, so a derived class has to reach them.
        // Together they drop HideReadOnly and add DontAddToRecent; with the must-exist rule off as
        // well, the record's flags are DontAddToRecent alone.
        showReadOnly = true;
        addToRecent = false;
    }

    // A copy of the record, not of the texts it points to. title and defaultExtension are read
    // through it after Run, so the dialog that owns those texts must still be alive then.
    Platform::COpenFileName record;
    std::string file;
    std::string initialDir;
    // Tells a null directory from an empty one, since initialDir is "" in both cases.
    bool hasInitialDir = false;
    // Holds the zero bytes between the names and patterns too, and stays empty when the record has
    // no filter.
    std::string filterBytes;

protected:
    // Everything is copied before the call is passed on, because the system dialog writes its
    // answer into the same file buffer and the test wants what was sent, not what came back.
    bool CallSystemDialog(Platform::COpenFileName& received) override
    {
        record = received;
        file = received.file;
        hasInitialDir = received.initialDir != nullptr;
        initialDir = hasInitialDir ? received.initialDir : "";
        if (received.filter != nullptr)
        {
            // Name and pattern pairs up to the empty name that ends the list.
            const char* end = received.filter;
            // Each pass skips one name and one pattern with their terminators. For
            // "A\0a\0B\0b\0\0" the position goes 0, 4, 8 and stops at the empty name. The list
            // must consist of whole pairs, or the second step would run past its end.
            while (*end != '\0')
            {
                end += std::strlen(end) + 1;
                end += std::strlen(end) + 1;
            }
            // The extra byte keeps the terminator that ends the list, so a test can check that it
            // is there.
            filterBytes.assign(received.filter, end + 1);
        }
        return Platform::GetOpenFileName(received);
    }
};

// Gives each test a real folder on disk with one file in it, because the must-exist rule is
// checked against actual files. The owner window, the list of message boxes and the DPI context
// seen during a dialog come from the base fixture.
class FileDialogTest : public CDialogTest
{
protected:
    void SetUp() override
    {
        CDialogTest::SetUp();
        // One folder per process: runs of the suite side by side must not empty each other's.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("corvex-file-dialogs-" + std::to_string(::getpid()));
        // Process numbers are reused, so a run that ended early may have left a folder of the same
        // name behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        existing = (folder / "Warm Pad.vxp").string();
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // a dialog looks for it.
        std::ofstream(existing) << "preset";
        // A cancel is the default answer: tests that only look at the request need no answer of
        // their own, and expect Run to return false.
        AnswerFiles(std::nullopt);
    }

    // The folder goes before the base fixture is taken down, the reverse of SetUp.
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        CDialogTest::TearDown();
    }

    // Answers file dialogs with the path (none: a cancel), keeping each request.
    void AnswerFiles(std::optional<std::string> path)
    {
        Platform::Headless::CDialogResponder responder;
        // The path is captured by value because the responder is called long after this method has
        // returned. Through this, it reads setsLastError at the time of each dialog, so a test may
        // set that flag before or after calling AnswerFiles.
        responder.file = [this, path](const Platform::CFileRequest& request)
        {
            // Notes the thread's DPI context while the dialog is up; by the time Run returns, the
            // context has been put back.
            NoteDialogContext();
            requests.push_back(request);
            // Leaves a known last error behind, which the error box is expected to show as its
            // second code.
            if (setsLastError)
                Platform::SetLastError(87);
            return Platform::CFileAnswer{path, 0};
        };
        Respond(std::move(responder));
    }

    // Runs the dialog; the path chosen, or null.
    CPathResult RunDialog(CFileDialog& dialog, bool expectChosen)
    {
        // Only the address matters. The result starts out as neither null nor a real path, so an
        // unchanged pointer shows that Run never wrote to it.
        static char untouched = 0;
        char* result = &untouched;
        EXPECT_EQ(dialog.Run(owner.get(), &result), expectChosen);
        // Holds for a cancel and a failure too: Run must then store null instead of leaving the
        // caller's pointer as it was.
        EXPECT_NE(result, &untouched);
        // The caller owns the returned array and frees it with delete[]. The static byte must
        // never get into that pointer, hence the check even after a failed expectation.
        return CPathResult(result != &untouched ? result : nullptr);
    }

    std::filesystem::path folder;
    std::string existing;
    // Grows with each dialog and is not emptied by AnswerFiles, so tests that loop over cases
    // clear it themselves.
    std::vector<Platform::CFileRequest> requests;
    bool setsLastError = false;
};

// A folder in the file field is written as the folder plus "/.", and paths are tidied first: in
// "/a/./b/../c//" the "." goes, "b/.." cancels out and the doubled slash shrinks, which leaves
// "/a/c" and so "/a/c/.".
TEST_F(FileDialogTest, InitialFolderGoesThroughTheFileFieldUnlessTheFileNameHasAFolder)
{
    const struct
    {
        const char* initialFolder;
        const char* fileName;
        const char* expectedFile;
        const char* expectedFolder;
    } kCases[] = {
        {"/music/", nullptr, "/music/.", ""},
        {"/a/./b/../c//", nullptr, "/a/c/.", ""},
        {"/", nullptr, "/.", ""},
        // A file name with a folder wins over the initial folder.
        {"/music", "/songs/take.wav", "/songs/take.wav", ""},
        // A bare name cannot carry the folder, which then goes as the folder to open.
        {"/music", "take.wav", "take.wav", "/music"},
        // A name ending in "/" is a folder to open.
        {nullptr, "/songs/", "/songs/.", ""},
        {nullptr, "/songs/x/../y//", "/songs/y/.", ""},
        {nullptr, "/", "/.", ""},
        {nullptr, "/songs/./take.wav", "/songs/take.wav", ""},
        {nullptr, nullptr, "", ""},
    };
    for (const auto& c : kCases)
    {
        // In the last row both are null, which googletest prints as "(null)".
        SCOPED_TRACE(c.fileName != nullptr ? c.fileName : c.initialFolder);
        requests.clear();
        CFileOpenDialog dialog;
        dialog.SetInitialFolder(c.initialFolder);
        dialog.SetFileName(c.fileName);
        RunDialog(dialog, false);
        // An ASSERT, since the next lines index the first request; it ends the whole test, not
        // just this case.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].fileName, c.expectedFile);
        EXPECT_EQ(requests[0].initialFolder, c.expectedFolder);
    }
}

// Null undoes an earlier setter. The two values are set first so that a setter that ignored null
// would let "/music" or "/songs/take.wav" through.
TEST_F(FileDialogTest, ClearedFolderAndFileNameAreNotPassed)
{
    CFileSaveDialog dialog;
    dialog.SetInitialFolder("/music");
    dialog.SetFileName("/songs/take.wav");
    dialog.SetInitialFolder(nullptr);
    dialog.SetFileName(nullptr);
    RunDialog(dialog, false);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileName, "");
    EXPECT_EQ(requests[0].initialFolder, "");
}

// Here a folder taken from the file name replaces the initial one and keeps its closing slash
// ("/songs/"), while a folder from the setter is passed without one ("/music"). The file field
// still holds the full path.
TEST_F(FileDialogTest, WithoutTheFileFieldTheFolderIsTheInitialDirectory)
{
    const struct
    {
        const char* initialFolder;
        const char* fileName;
        const char* expectedFile;
        const char* expectedDir;  // null: none passed
    } kCases[] = {
        {"/music", nullptr, "", "/music"},
        {"/music", "/songs/take.wav", "/songs/take.wav", "/songs/"},
        {nullptr, "/songs/", "/songs/.", "/songs/"},
        {"/music", "take.wav", "take.wav", "/music"},
        // A leading "/" alone is the root, no folder to open.
        {nullptr, "/take.wav", "/take.wav", nullptr},
        {nullptr, nullptr, "", nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.fileName != nullptr ? c.fileName : c.initialFolder);
        CRecordingFileDialog dialog(false);
        dialog.SetInitialFolder(c.initialFolder);
        dialog.SetFileName(c.fileName);
        char* result = nullptr;
        EXPECT_FALSE(dialog.Run(owner.get(), &result));
        EXPECT_EQ(dialog.file, c.expectedFile);
        // Checked apart from the text, because a null directory and an empty one would both
        // compare equal to "".
        EXPECT_EQ(dialog.hasInitialDir, c.expectedDir != nullptr);
        EXPECT_EQ(dialog.initialDir, c.expectedDir != nullptr ? c.expectedDir : "");
    }
}

TEST_F(FileDialogTest, RecordHoldsTheFiltersBuffersAndTexts)
{
    CRecordingFileDialog dialog(true);
    dialog.AddFilter("A", "a");
    dialog.AddFilter("B", "b");
    dialog.SetTitle("Load Preset");
    dialog.SetDefaultExtension("vxp");
    char* result = nullptr;
    EXPECT_FALSE(dialog.Run(owner.get(), &result));
    // The length is spelled out because the text contains zero bytes: four strings of two bytes
    // each and one closing zero make 9. Without it the string would end after "A".
    EXPECT_EQ(dialog.filterBytes, std::string("A\0a\0B\0b\0\0", 9));
    // Filters are counted from 1, so this selects the first one.
    EXPECT_EQ(dialog.record.filterIndex, 1u);
    EXPECT_EQ(dialog.record.owner, ownerWindow);
    // The size includes the terminator, so at most 519 bytes of a name fit; the test of long names
    // depends on it.
    EXPECT_EQ(dialog.record.maxFile, 520u);
    EXPECT_EQ(dialog.record.maxFileTitle, 520u);
    EXPECT_NE(dialog.record.fileTitle, nullptr);
    EXPECT_STREQ(dialog.record.title, "Load Preset");
    EXPECT_STREQ(dialog.record.defaultExtension, "vxp");

    // Texts that were never set, were cleared with null or were set to "" must all arrive as null
    // pointers, not as empty strings.
    CRecordingFileDialog bare(true);
    bare.SetTitle("Gone");
    bare.SetTitle(nullptr);
    bare.SetDefaultExtension("");
    EXPECT_FALSE(bare.Run(nullptr, &result));
    EXPECT_EQ(bare.record.filter, nullptr);
    EXPECT_EQ(bare.record.title, nullptr);
    EXPECT_EQ(bare.record.defaultExtension, nullptr);
    EXPECT_EQ(bare.record.owner, Platform::kNoWindow);

    CRecordingFileDialog readOnly(true);
    readOnly.ShowReadOnlyAndKeepFromRecent();
    readOnly.SetFileMustExist(false);
    EXPECT_FALSE(readOnly.Run(owner.get(), &result));
    // Compared as a whole, so this also proves that HideReadOnly and FileMustExist are absent.
    EXPECT_EQ(readOnly.record.flags, Platform::Ofn::DontAddToRecent);
}

TEST_F(FileDialogTest, LongFileNameIsCutWithoutSplittingACharacter)
{
    // 518 bytes, then a two-byte character that would end at byte 520: no room for it and the
    // terminator.
    const std::string name = "/" + std::string(517, 'a') + "\xC3\xA9" + "z";
    CRecordingFileDialog dialog(true);
    dialog.SetFileName(name.c_str());
    char* result = nullptr;
    EXPECT_FALSE(dialog.Run(owner.get(), &result));
    // The slash and 517 letters take bytes 0 to 517. A cut at 519 would keep the first half of the
    // two-byte character and leave invalid UTF-8, so the name ends at 518.
    EXPECT_EQ(dialog.file, name.substr(0, 518));

    const std::string ascii = "/" + std::string(600, 'b');
    CRecordingFileDialog plain(true);
    plain.SetFileName(ascii.c_str());
    EXPECT_FALSE(plain.Run(owner.get(), &result));
    // With single-byte characters the buffer is used to the full: 519 of the 601 bytes and the
    // terminator make 520.
    EXPECT_EQ(plain.file, ascii.substr(0, 519));
}

TEST_F(FileDialogTest, FlagsOfOpenAndSave)
{
    const struct
    {
        bool isSave;
        bool fileMustExist;
        std::uint32_t flags;
    } kCases[] = {
        {false, true, Platform::Ofn::HideReadOnly | Platform::Ofn::FileMustExist},
        {false, false, Platform::Ofn::HideReadOnly},
        {true, true, Platform::Ofn::HideReadOnly | Platform::Ofn::FileMustExist |
                Platform::Ofn::OverwritePrompt},
        {true, false, Platform::Ofn::HideReadOnly | Platform::Ofn::OverwritePrompt},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.isSave << c.fileMustExist);
        requests.clear();
        CFileOpenDialog open;
        CFileSaveDialog save;
        // The cast gives both branches the common base type, so the reference binds to one of the
        // two dialogs and not to a copy.
        CFileDialog& dialog = c.isSave ? static_cast<CFileDialog&>(save) : open;
        dialog.SetFileMustExist(c.fileMustExist);
        RunDialog(dialog, false);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].isSave, c.isSave);
        EXPECT_EQ(requests[0].flags, c.flags);
        // No filter was added here, yet the index is still 1.
        EXPECT_EQ(requests[0].filterIndex, 1u);
    }
}

TEST_F(FileDialogTest, ChosenPathComesBackInTheOwnersDialogAtPerMonitorAwareness)
{
    // This file exists, so the answer also passes when the dialog insists on an existing file.
    AnswerFiles(existing);
    CFileOpenDialog dialog;
    dialog.AddFilter("Presets", "*.vxp");
    dialog.SetTitle("Load Preset");
    dialog.SetInitialFolder(folder.string().c_str());
    const CPathResult path = RunDialog(dialog, true);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path.get(), existing.c_str());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, ownerWindow);
    EXPECT_EQ(requests[0].title, "Load Preset");
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].second, "*.vxp");
    // The first value was noted while the dialog was up, the second is read after Run: the switch
    // must last only as long as the call.
    EXPECT_EQ(dialogContext, Platform::DpiContext::PerMonitorAwareV2);
    EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), Platform::DpiContext::SystemAware);
    EXPECT_TRUE(boxes.empty());

    // A new file to save, with the extension the dialog adds.
    const std::string fresh = (folder / "Cold Pad").string();
    AnswerFiles(fresh);
    CFileSaveDialog save;
    // "Cold Pad.vxp" is not on disk, so the answer would be refused if the file had to exist.
    save.SetFileMustExist(false);
    save.SetDefaultExtension("vxp");
    const CPathResult saved = RunDialog(save, true);
    ASSERT_NE(saved, nullptr);
    // The answer has no extension of its own, so the default one is appended, with the dot
    // supplied by the dialog.
    EXPECT_EQ(std::string(saved.get()), fresh + ".vxp");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileDialogTest, CancelShowsNothingAndLeavesNoPath)
{
    CFileOpenDialog dialog;
    dialog.SetInitialFolder("/music");
    EXPECT_EQ(RunDialog(dialog, false), nullptr);
    EXPECT_TRUE(boxes.empty());
    // The thread's context has to be restored on this way out as well, not just after a chosen
    // path.
    EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), Platform::DpiContext::SystemAware);
}

// With nowhere to store the path, Run gives false before the system dialog is asked, so no request
// is recorded.
TEST_F(FileDialogTest, NullResultShowsNoDialog)
{
    CFileOpenDialog dialog;
    EXPECT_FALSE(dialog.Run(owner.get(), nullptr));
    EXPECT_TRUE(requests.empty());
}

// The box shows two codes, the dialog's own (12290 for the refused file, 12291 for the answer that
// is too long) and the thread's last error. File and Directory repeat what was sent, not what was
// chosen, so a folder placed in the file field appears as "/music/." with the directory as NULL.
TEST_F(FileDialogTest, FailureShowsTheErrorBoxWithCodesFileAndFolder)
{
    const std::string missing = (folder / "Missing.vxp").string();
    // 601 bytes, more than the 520 of the file buffer.
    const std::string tooLong = "/" + std::string(600, 'x');
    const struct
    {
        const char* initialFolder;
        const char* fileName;
        bool fileMustExist;
        std::string answer;
        const char* expectedText;
    } kCases[] = {
        // The file must exist: the dialog refuses the missing one.
        {"/music", nullptr, true, missing,
            "Failed to Open File Dialog. Error code:12290 / 87)\nFile:/music/.\nDirectory:NULL"},
        {"/music", "take.wav", true, missing,
            "Failed to Open File Dialog. Error code:12290 / 87)\nFile:take.wav\nDirectory:/music"},
        // The answer does not fit the file buffer.
        {nullptr, "/songs/take.wav", false, tooLong,
            "Failed to Open File Dialog. Error code:12291 / 87)\nFile:/songs/take.wav\n"
            "Directory:NULL"},
    };
    // One setting serves all cases, since each responder reads the flag when its dialog is shown.
    setsLastError = true;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expectedText);
        boxes.clear();
        AnswerFiles(c.answer);
        CFileOpenDialog dialog;
        dialog.SetInitialFolder(c.initialFolder);
        dialog.SetFileName(c.fileName);
        dialog.SetFileMustExist(c.fileMustExist);
        // The caller gets the same false and null as after a cancel; the box alone tells the two
        // apart.
        EXPECT_EQ(RunDialog(dialog, false), nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "System File Dialog Error");
        EXPECT_EQ(boxes[0].text, c.expectedText);
        EXPECT_EQ(boxes[0].owner, ownerWindow);
        // The mask leaves only the icon bits, so other flags of the box, such as its buttons, are
        // not pinned down here.
        EXPECT_EQ(boxes[0].flags & Platform::Mb::IconMask, Platform::Mb::IconError);
    }
}

} // namespace
} // namespace Mirren::GUI::Dialogs::Testing
