// The dialogs of the X11 backend on the server: the file dialog lists a folder's entries filtered
// by the dialog's pattern and returns a path typed into it, a folder the pattern names included,
// and opens in the folder of a file name given with its folder, the name it offers selected; a
// save dialog answers a name typed with a folder part as typed; the message box answers the
// button clicked, Return and Escape, and one opened without waiting stays until it is answered
// or its owner goes; the colour dialog previews each typed colour.
#include "X11TestSupport.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Platform::X11::Testing
{

namespace X11DialogTestDetail
{

constexpr const char* kDialogOwnerClass = "X11DialogOwnerTestWindow";

LResult DialogOwnerProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::Timer && wParam == kModalStepTimer)
        RunModalStep();
    return DefWindowProc(window, id, wParam, lParam);
}

// The dialog's list of entries: its text, one entry a line.
std::string ReadListedEntries(WindowHandle dialog)
{
    for (WindowHandle child = GetWindow(dialog, Gw::Child); child != kNoWindow;
         child = GetWindow(child, Gw::HwndNext))
        if (GetClassName(child) == kFileListWindowClass)
            return GetWindowText(child);
    return "(no list)";
}

// Whether the dialog's folder line shows the folder.
bool IsShowingFolder(WindowHandle dialog, const std::filesystem::path& shown)
{
    for (WindowHandle child = GetWindow(dialog, Gw::Child); child != kNoWindow;
         child = GetWindow(child, Gw::HwndNext))
        if (GetClassName(child) == Platform::kStaticClass && GetWindowText(child) == shown.string())
            return true;
    return false;
}

// What the colour dialog's hook saw while the dialog was open.
std::vector<ColorRef> previewed;

std::uintptr_t ColorHookRecorder(WindowHandle chooser, MessageId message, WParam, LParam)
{
    ColorRef color = 0;
    if (message == Msg::Command && GetChooserColor(chooser, color) &&
        !FindShownWindows(kColorDialogWindowClass).empty())
        previewed.push_back(color);
    return 0;
}

} // namespace X11DialogTestDetail

using namespace X11DialogTestDetail;

class X11DialogTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kDialogOwnerClass, &DialogOwnerProcedure);
        char pattern[] = "/tmp/corvex-x11-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* name : {"a.wav", "B.WAV", "notes.txt", ".hidden.wav"})
            std::ofstream(folder / name) << "x";
        std::filesystem::create_directory(folder / "sub");
        std::ofstream(folder / "sub" / "inner.wav") << "x";
        owner = MakeWindow(Style::Popup | Style::Caption | Style::Visible, {40, 40, 600, 500},
                           kNoWindow, kDialogOwnerClass);
        SetTimer(owner, kModalStepTimer, 10);
    }

    void TearDown() override
    {
        if (owner != kNoWindow)
            KillTimer(owner, kModalStepTimer);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        CX11Test::TearDown();
    }

    // Types the text (lower-case letters, digits, dots and slashes) with the pointer over the
    // window, where the server sends keys.
    void TypeInto(WindowHandle window, const char* text)
    {
        CRect rect;
        GetWindowRect(window, rect);
        XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + rect.GetWidth() / 2,
                             rect.top + rect.GetHeight() / 2, CurrentTime);
        for (const char* c = text; *c != 0; ++c)
            PressKey(*c == '.'   ? XK_period
                     : *c == '/' ? XK_slash
                                 : static_cast<KeySym>(*c));
    }

    // A save dialog that offers "take.wav" in the test's folder, answered with typed and Return:
    // the file it gives back.
    std::string SaveTyped(const char* typed)
    {
        WhenShown(kFileDialogWindowClass, 1,
                  [&](WindowHandle dialog)
                  {
                      TypeInto(dialog, typed);
                      PressKey(XK_Return);
                  });
        char file[512] = {};
        const std::string given = (folder / "take.wav").string();
        std::snprintf(file, sizeof(file), "%s", given.c_str());
        COpenFileName record;
        record.owner = owner;
        record.file = file;
        record.maxFile = sizeof(file);
        record.defaultExtension = "wav";
        EXPECT_TRUE(GetSaveFileName(record));
        return file;
    }

    // Presses the box's button of the text with the pointer.
    void ClickButton(WindowHandle box, const char* text)
    {
        for (WindowHandle child = GetWindow(box, Gw::Child); child != kNoWindow;
             child = GetWindow(child, Gw::HwndNext))
            if (GetClassName(child) == Platform::kButtonClass && GetWindowText(child) == text)
            {
                CRect rect;
                GetWindowRect(child, rect);
                XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + 5, rect.top + 5,
                                     CurrentTime);
                XTestFakeButtonEvent(other, 1, True, CurrentTime);
                XTestFakeButtonEvent(other, 1, False, CurrentTime);
            }
    }

    std::filesystem::path folder;
    WindowHandle owner = kNoWindow;
};

TEST_F(X11DialogTest, ListsTheFolderByThePatternAndReturnsATypedPath)
{
    std::string listed;
    WhenShown(kFileDialogWindowClass, 1,
              [&](WindowHandle dialog)
              {
                  listed = ReadListedEntries(dialog);
                  TypeInto(dialog, "chosen.wav");
                  PressKey(XK_Return);
              });
    char file[512] = {};
    COpenFileName record;
    record.owner = owner;
    record.filter = "Wave files\0*.wav\0All files\0*\0";
    record.filterIndex = 1;
    record.file = file;
    record.maxFile = sizeof(file);
    const std::string initial = folder.string();
    record.initialDir = initial.c_str();
    ASSERT_TRUE(GetOpenFileName(record));
    EXPECT_EQ(listed, "sub/\nB.WAV\na.wav\n");
    EXPECT_EQ(std::string(file), (folder / "chosen.wav").string());
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(FindShownWindows(kFileDialogWindowClass).empty());
}

TEST_F(X11DialogTest, TypedFolderIsEnteredAndEscapeCancels)
{
    std::string listed;
    WhenShown(kFileDialogWindowClass, 1,
              [&](WindowHandle dialog)
              {
                  TypeInto(dialog, "sub");
                  PressKey(XK_Return);
              });
    // Once the dialog shows the folder typed.
    GetModalSteps().push_back(
        [&]
        {
            const std::vector<WindowHandle> shown = FindShownWindows(kFileDialogWindowClass);
            if (shown.empty() || !IsShowingFolder(shown.front(), folder / "sub"))
                return false;
            listed = ReadListedEntries(shown.front());
            PressKey(XK_Escape);
            XSync(other, False);
            return true;
        });
    char file[512] = {};
    COpenFileName record;
    record.owner = owner;
    record.file = file;
    record.maxFile = sizeof(file);
    const std::string initial = folder.string();
    record.initialDir = initial.c_str();
    EXPECT_FALSE(GetSaveFileName(record));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(listed, "inner.wav\n");
}

// A file name given with its folder and no folder of its own opens the dialog in that folder,
// the name alone in the name box: a plain name typed there is saved beside it, not in the
// process's working folder.
TEST_F(X11DialogTest, AFileNameWithItsFolderOpensInThatFolder)
{
    bool isInFolder = false;
    std::string shownName;
    WhenShown(kFileDialogWindowClass, 1,
              [&](WindowHandle dialog)
              {
                  isInFolder = IsShowingFolder(dialog, folder / "sub");
                  for (WindowHandle child = GetWindow(dialog, Gw::Child); child != kNoWindow;
                       child = GetWindow(child, Gw::HwndNext))
                      if (GetClassName(child) == Platform::kEditClass)
                          shownName = GetWindowText(child);
                  PressKey(XK_Return);
              });
    char file[512] = {};
    const std::string given = (folder / "sub" / "take.wav").string();
    std::snprintf(file, sizeof(file), "%s", given.c_str());
    COpenFileName record;
    record.owner = owner;
    record.file = file;
    record.maxFile = sizeof(file);
    ASSERT_TRUE(GetSaveFileName(record));
    EXPECT_TRUE(isInFolder);
    EXPECT_EQ(shownName, "take.wav");
    EXPECT_EQ(std::string(file), given);
}

// The name a save dialog offers opens selected: a name typed at once replaces it, instead of
// going in front of it ("halftake.wav"), and Return saves under the typed name, with the
// dialog's extension.
TEST_F(X11DialogTest, ANameTypedAtOnceReplacesTheOfferedOne)
{
    EXPECT_EQ(SaveTyped("half"), (folder / "half.wav").string());
}

// A save dialog answers a name typed with a folder part as typed after the folder it shows,
// not resolved, so that its caller can tell a name that climbs out of the folder or makes
// folders from a folder chosen in the dialog.
TEST_F(X11DialogTest, ASaveDialogAnswersANameWithAFolderPartAsTyped)
{
    for (const char* typed : {"../out", "new/take"})
    {
        SCOPED_TRACE(typed);
        EXPECT_EQ(SaveTyped(typed), folder.string() + "/" + typed + ".wav");
    }
}

TEST_F(X11DialogTest, AFolderThePatternNamesIsChosenLikeAFile)
{
    std::filesystem::create_directory(folder / "echo.vst3");
    std::string listed;
    WhenShown(kFileDialogWindowClass, 1,
              [&](WindowHandle dialog)
              {
                  listed = ReadListedEntries(dialog);
                  TypeInto(dialog, "echo.vst3");
                  PressKey(XK_Return);
              });
    char file[512] = {};
    COpenFileName record;
    record.owner = owner;
    record.filter = "VST3 Plug-In\0*.vst3\0";
    record.filterIndex = 1;
    record.flags = Ofn::FileMustExist;
    record.file = file;
    record.maxFile = sizeof(file);
    const std::string initial = folder.string();
    record.initialDir = initial.c_str();
    ASSERT_TRUE(GetOpenFileName(record));
    // Listed among the files, not entered.
    EXPECT_EQ(listed, "sub/\necho.vst3\n");
    EXPECT_EQ(std::string(file), (folder / "echo.vst3").string());
}

TEST_F(X11DialogTest, MessageBoxAnswersTheButtonClickedReturnAndEscape)
{
    const struct
    {
        std::function<void(WindowHandle)> act;
        int answer;
    } cases[] = {
        {[this](WindowHandle box) { ClickButton(box, "Yes"); }, DialogId::Yes},
        {[this](WindowHandle box)
         {
             TypeInto(box, "");
             PressKey(XK_Return);
         },
         DialogId::No},
        {[this](WindowHandle box)
         {
             TypeInto(box, "");
             PressKey(XK_Escape);
         },
         DialogId::Cancel},
    };
    for (const auto& c : cases)
    {
        WhenShown(kMessageBoxWindowClass, 1, c.act);
        EXPECT_EQ(MessageBox(owner, "Delete the take?\nIt cannot be undone.", "Confirm",
                             Mb::YesNoCancel | Mb::DefButton2),
                  c.answer);
        EXPECT_TRUE(FindShownWindows(kMessageBoxWindowClass).empty());
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

// A box opened without waiting is on the screen when the call returns, with no loop running;
// its button answers and closes it, the end of its owner closes it unanswered.
TEST_F(X11DialogTest, AnOpenedMessageBoxStaysUntilItsButtonOrItsOwnerClosesIt)
{
    std::vector<int> told;
    const auto tell = [&told](int id) { told.push_back(id); };
    const WindowHandle box =
        OpenMessageBox(owner, "Loaded with errors", "Report", Mb::OkCancel | Mb::IconError, tell);
    ASSERT_NE(box, kNoWindow);
    EXPECT_EQ(FindShownWindows(kMessageBoxWindowClass), std::vector<WindowHandle>{box});
    EXPECT_EQ(GetWindowText(box), "Report");
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is not held while the box is open";
    EXPECT_TRUE(told.empty());
    SyncOther();
    ClickButton(box, "Cancel");
    XSync(other, False);
    EXPECT_TRUE(RunUntil([box] { return !IsWindow(box); }));
    EXPECT_EQ(told, std::vector<int>{DialogId::Cancel});

    const WindowHandle boxOwner =
        MakeWindow(Style::Popup | Style::Caption | Style::Visible, {60, 60, 400, 300});
    const WindowHandle owned = OpenMessageBox(boxOwner, "Text", "Report", Mb::IconWarning, tell);
    ASSERT_NE(owned, kNoWindow);
    DestroyWindow(boxOwner);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_TRUE(FindShownWindows(kMessageBoxWindowClass).empty());
    EXPECT_EQ(told, std::vector<int>{DialogId::Cancel}) << "gone unanswered, nothing is told";
}

TEST_F(X11DialogTest, ColorDialogPreviewsEachTypedColourAndReturnsTheLast)
{
    previewed.clear();
    WhenShown(kColorDialogWindowClass, 1,
              [this](WindowHandle dialog)
              {
                  // The red box has the focus: its 255 becomes 10, key by key.
                  TypeInto(dialog, "");
                  PressKey(XK_End);
                  for (int i = 0; i < 3; ++i)
                      PressKey(XK_BackSpace);
                  PressKey(XK_1);
                  PressKey(XK_0);
              });
    GetModalSteps().push_back(
        [this]
        {
            if (previewed.empty() || previewed.back() != MakeRgb(10, 128, 0))
                return false;
            PressKey(XK_Return);
            XSync(other, False);
            return true;
        });
    ColorRef custom[16] = {};
    CChooseColor record;
    record.owner = owner;
    record.result = MakeRgb(255, 128, 0);
    record.customColors = custom;
    record.flags = Cc::RgbInit | Cc::EnableHook;
    record.hook = &ColorHookRecorder;
    ASSERT_TRUE(ChooseColor(record));
    EXPECT_EQ(record.result, MakeRgb(10, 128, 0));
    // "25", "2", "1" and "10"; the empty box gives none.
    EXPECT_EQ(previewed, (std::vector<ColorRef>{MakeRgb(25, 128, 0), MakeRgb(2, 128, 0),
                                                MakeRgb(1, 128, 0), MakeRgb(10, 128, 0)}));
}

} // namespace Platform::X11::Testing
