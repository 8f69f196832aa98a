// The standard cursors and the closed hand built once, cursor files by path, the warning box,
// the choice box's captions and answers, the version rule and deferred calls.
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/DeferredDestruction.h"
#include "Mirren/GUI/MessageBoxes.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/WindowsVersion.h"

#include "GuiTestSupport.h"

#include "Platform/Cursor.h"
#include "Platform/Dialog.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using CursorsAndBoxesTest = Testing::CGuiTest;

// The type is a plain index: 0 to 12 give the window system's own cursors, 13 gives the closed
// hand covered by the next test, and anything outside gives kNoCursor.
TEST_F(CursorsAndBoxesTest, StandardCursorsByTypeAndNullOutside)
{
    // The position in this table is the cursor type, so the order matters. A type added to the
    // table needs the loop bound below raised with it.
    const std::uintptr_t kIds[] = {32512, 32649, 32515, 32514, 32516, 32646, 32644, 32645, 32642,
        32643, 32648, 32650, 32513};
    for (int type = 0; type < 13; ++type)
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(GetStandardCursor(type), Platform::LoadCursor(nullptr, kIds[type]));
        // Without this check, two failed loads would compare equal above and the case would pass
        // with no cursor at all.
        EXPECT_NE(GetStandardCursor(type), Platform::kNoCursor);
    }
    EXPECT_EQ(GetStandardCursor(-1), Platform::kNoCursor);
    // The first value past the end is 14 and not 13, because 13 is the closed hand.
    EXPECT_EQ(GetStandardCursor(14), Platform::kNoCursor);
}

// Asking twice must give the same handle, which shows that the hand is kept after the first
// request and not built for each caller.
TEST_F(CursorsAndBoxesTest, TheClosedHandIsBuiltOnceWithItsHotSpot)
{
    const Platform::CursorHandle hand = GetStandardCursor(13);
    ASSERT_NE(hand, Platform::kNoCursor);
    EXPECT_EQ(GetStandardCursor(13), hand);
    Platform::CCursorImage image;
    ASSERT_TRUE(Platform::GetCursorImage(hand, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotSpot, (Platform::CPoint{15, 15}));
    // Transparent corners, an opaque black outline and white inside.
    EXPECT_EQ(image.pixels[0], 0u);
    // Pixels are stored row by row, 32 to a row, so 15 * 32 + 6 = 486 is column 6 of row 15, on
    // the outline.
    EXPECT_EQ(image.pixels[15 * 32 + 6], 0xFF000000u);
    // Index 495 is column 15 of row 15, the hot spot itself, which lies inside the hand.
    EXPECT_EQ(image.pixels[15 * 32 + 15], 0xFFFFFFFFu);
}

// The closed hand's own bytes serve as the cursor file, so the test needs no data file beside it.
TEST_F(CursorsAndBoxesTest, ACursorFileIsLoadedByPath)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "corvex-gui-closed-hand-test.cur";
    const std::span<const std::uint8_t> bytes = GetClosedHandCursorFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // Closing writes out what the stream still buffers; the load below opens the file by path and
    // needs all the bytes there.
    std::fclose(file);
    const Platform::CursorHandle cursor = LoadCursorFile(path.c_str());
    // Removed before the handle is checked, so a failed load leaves no file behind. The missing
    // path is then used again below.
    std::filesystem::remove(path);
    ASSERT_NE(cursor, Platform::kNoCursor);
    // The same bytes loaded from a path give a cursor of their own, not the shared standard one.
    EXPECT_NE(cursor, GetStandardCursor(13));
    EXPECT_EQ(LoadCursorFile(nullptr), Platform::kNoCursor);
    // The file is gone by now, so this is the case of a path that does not exist.
    EXPECT_EQ(LoadCursorFile(path.c_str()), Platform::kNoCursor);

    // SetCursorTo returns the cursor that was current before the call. The first call therefore
    // gives standard type 0, and the second gives the cursor the first one set.
    EXPECT_EQ(SetCursorTo(cursor), GetStandardCursor(0));
    EXPECT_EQ(SetCursorTo(cursor), cursor);
    EXPECT_EQ(Platform::GetCursor(), cursor);
    Platform::DestroyCursor(cursor);
}

TEST_F(CursorsAndBoxesTest, EachBoxShowsItsIcon)
{
    using Box = int (*)(Platform::WindowHandle, const char*, const char*);
    // The three functions share one signature, so a table of function pointers can run them
    // through the same checks.
    const struct
    {
        const char* name;
        Box box;
        std::uint32_t icon;
    } kCases[] = {
        {"warning", &ShowWarningBox, Platform::Mb::IconWarning},
        {"error", &ShowErrorBox, Platform::Mb::IconError},
        {"information", &ShowInformationBox, Platform::Mb::IconInformation},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Platform::CMessageBoxRequest> shown;
        Platform::Headless::CDialogResponder responder;
        // The lambda refers to this pass's vector, so each pass installs its own responder before
        // it shows a box.
        responder.messageBox = [&shown](const Platform::CMessageBoxRequest& request)
        {
            shown.push_back(request);
            return Platform::DialogId::Ok;
        };
        Platform::Headless::SetDialogResponder(responder);
        EXPECT_EQ(c.box(Platform::kNoWindow, "Disk full", "Recorder"), Platform::DialogId::Ok);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Disk full");
        EXPECT_EQ(shown[0].caption, "Recorder");
        // The flags are compared whole and not masked, so a box that added any other flag to its
        // icon would fail.
        EXPECT_EQ(shown[0].flags, c.icon);
    }
}

// Records what the choice box asks and answers a given id.
class CScriptedShower : public IMessageBoxShower
{
public:
    // The texts are copied into strings here, so the test can compare them after ShowChoiceBox has
    // returned, whatever became of the pointers.
    int Show(Platform::WindowHandle, const char* text, const char* caption, std::uint32_t flags,
        const CMessageBoxParameters& parameters) override
    {
        shownText = text;
        shownCaption = caption;
        shownFlags = flags;
        shownButtons = parameters.customButtons;
        shownDefault = parameters.defaultButton;
        return answer;
    }

    int answer = 0;
    std::string shownText;
    std::string shownCaption;
    std::uint32_t shownFlags = 0;
    std::string shownButtons;
    int shownDefault = 0;
};

// The shower stands in for the real box: the test reads what it was asked to show, and its
// scripted answer comes back as a button index.
TEST_F(CursorsAndBoxesTest, AChoiceBoxShowsFourCaptionsWithoutNewlines)
{
    CChoiceBoxRequest request;
    request.message = "Save the changes?";
    request.buttons[0] = "Save";
    request.buttons[1] = "Save\nas";
    request.buttons[2] = "Discard";
    request.buttons[3] = "Cancel";
    // Six asked for; only four captions exist and are shown.
    request.buttonCount = 6;
    request.defaultButton = 2;
    request.icon = static_cast<int>(EChoiceIcon::kWarning);
    CScriptedShower shower;
    // Custom buttons answer with ids that start at 23, so 25 means index 25 - 23 = 2, the
    // "Discard" button.
    shower.answer = 25;
    EXPECT_EQ(ShowChoiceBox(request, shower), 2);
    // A newline separates the captions in the joined string. The one inside "Save\nas" becomes a
    // space, as it would otherwise read as two buttons.
    EXPECT_EQ(shower.shownButtons, "Save\nSave as\nDiscard\nCancel");
    EXPECT_EQ(shower.shownText, "Save the changes?");
    // The request was given no caption, and the shower receives an empty string for it.
    EXPECT_EQ(shower.shownCaption, "");
    EXPECT_EQ(shower.shownFlags, kCustomButtonsFlag | Platform::Mb::IconWarning);
    EXPECT_EQ(shower.shownDefault, 2);
}

// Ids 23 to 26 are the four buttons in order, and 1 counts as the first button too. Everything
// else gives -1, including 22 and 27 just outside the range.
TEST_F(CursorsAndBoxesTest, ChoiceBoxAnswersMapToButtonIndexes)
{
    const struct
    {
        int result;
        int index;
    } kCases[] = {{1, 0}, {23, 0}, {24, 1}, {25, 2}, {26, 3}, {2, -1}, {0, -1}, {27, -1},
        {22, -1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(MapChoiceBoxResult(c.result), c.index);
    }
}

TEST_F(CursorsAndBoxesTest, LongCaptionsAreCutAtACharacterBoundary)
{
    // With "é" as two UTF-8 bytes the caption has 260 bytes. A length of 258 shows that the
    // character is dropped whole and that no lone first byte stays behind at 259.
    const std::string longCaption = std::string(258, 'x') + "é";
    CChoiceBoxRequest request;
    request.buttons[0] = longCaption.c_str();
    request.buttonCount = 1;
    request.icon = 9;
    const Core::CCharString joined = JoinChoiceCaptions(request);
    EXPECT_EQ(joined.GetLength(), 258);
    // An icon number outside the known ones, here 9, adds no icon flag and is not an error.
    EXPECT_EQ(GetChoiceIconFlags(request.icon), 0u);
    EXPECT_EQ(GetChoiceIconFlags(1), Platform::Mb::IconInformation);
    EXPECT_EQ(GetChoiceIconFlags(2), Platform::Mb::IconError);
}

// The rule is 6.1 or later, with the major number deciding first: 10.0 passes although its minor
// is below 1, and 5.2 fails although its minor is above.
TEST_F(CursorsAndBoxesTest, VersionRuleOfMajorAndMinor)
{
    const struct
    {
        std::uint32_t major;
        std::uint32_t minor;
        bool isLater;
    } kCases[] = {{6, 0, false}, {6, 1, true}, {6, 2, true}, {10, 0, true}, {5, 2, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.major * 10 + c.minor);
        EXPECT_EQ(IsVersion7OrLater(c.major, c.minor), c.isLater);
    }
    EXPECT_TRUE(IsWindows7OrLater());
}

// Keeps posted commands until told to run them, as a thread's queue does.
class CQueueInvoker : public System::IThreadInvoker
{
public:
    // Waiting calls fail here, so a deferred call that took this route in place of Post would not
    // be queued.
    bool InvokeAndWait(Core::ICommand*, bool) override { return false; }
    bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        if (isRefusing)
            return false;
        // The queue frees its commands through unique_ptr, which is right only if the poster hands
        // over ownership.
        EXPECT_TRUE(takeOwnership);
        queued.emplace_back(command);
        return true;
    }
    bool IsInvokerThread() const override { return true; }

    bool isRefusing = false;
    std::vector<std::unique_ptr<Core::ICommand>> queued;
};

class CClosable
{
public:
    void Close(int code) { closedWith = code; }
    int closedWith = 0;
};

TEST_F(CursorsAndBoxesTest, DeferredCallsRunLaterWithTheirArgument)
{
    CQueueInvoker invoker;
    CClosable closable;
    ASSERT_TRUE(PostDeferredCall(invoker, &closable, 7, &CClosable::Close));
    // Still 0 after posting: the call waits in the queue and must not run inside PostDeferredCall.
    EXPECT_EQ(closable.closedWith, 0);
    ASSERT_EQ(invoker.queued.size(), 1u);
    invoker.queued[0]->Execute();
    EXPECT_EQ(closable.closedWith, 7);

    invoker.isRefusing = true;
    EXPECT_FALSE(PostDeferredCall(invoker, &closable, 8, &CClosable::Close));
    // A bare nullptr gives the compiler no class to deduce, so the template arguments are spelled
    // out. The extra parentheses keep their comma from splitting the macro's argument.
    EXPECT_FALSE((PostDeferredCall<CClosable, int>(invoker, nullptr, 8, &CClosable::Close)));
}

} // namespace
} // namespace Mirren::GUI
