// Subclassing by swapping procedures, and the window's own data: text, user data, properties,
// classes and module; dead handles fail without touching what they once named.
#include "WindowTestSupport.h"

#include "Platform/Headless/MessageSpy.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <string>
#include <vector>

namespace
{

using namespace Platform;

// Three procedures that each note their passage and pass the message on.
std::vector<char> gPassages;
// Slot N holds the procedure that ChainedProcedure<N> replaced. SetUp does not clear the slots, so
// a test fills those it uses before it sends a message through them.
WindowProcedure gPrevious[3] = {};
bool gRemoveSelfOnUser = false;

// Each index gives a function with its own address, so a test can tell which link the window runs.
// Each link adds 1 to the answer of the next; where the default procedure answers 0, the result
// counts the links passed.
template <int Index>
LResult ChainedProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    gPassages.push_back(static_cast<char>('A' + Index));
    // The next link comes from the saved slot and not from the window, so the message still
    // travels on after the window's procedure has been changed below.
    const WindowProcedure next = gPrevious[Index];
    if (gRemoveSelfOnUser && id == Msg::User)
    {
        // The swap returns the procedure it replaced, which is this one only if it is outermost at
        // that moment. B therefore has to unhook before it calls A.
        EXPECT_EQ(SetWindowProcedure(window, next), &ChainedProcedure<Index>);
    }
    return CallWindowProc(next, window, id, wParam, lParam) + 1;
}

class SubclassTest : public Testing::CWindowTest
{
protected:
    void SetUp() override
    {
        // The globals outlive a test, so what an earlier one left in them is reset here.
        CWindowTest::SetUp();
        gPassages.clear();
        gRemoveSelfOnUser = false;
    }
};

TEST_F(SubclassTest, ThreeProceduresChainAndUnchainInReverse)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    // Each swap hands back the link installed just before: slot 0 gets the default procedure, slot
    // 1 gets A and slot 2 gets B. The last one installed is the first to see a message.
    gPrevious[0] = SetWindowProcedure(window, &ChainedProcedure<0>);
    gPrevious[1] = SetWindowProcedure(window, &ChainedProcedure<1>);
    gPrevious[2] = SetWindowProcedure(window, &ChainedProcedure<2>);
    EXPECT_EQ(gPrevious[0], &DefWindowProc);
    EXPECT_EQ(gPrevious[2], &ChainedProcedure<1>);

    EXPECT_EQ(SendMessage(window, Msg::User, 0, 0), 3);
    EXPECT_EQ(gPassages, (std::vector<char>{'C', 'B', 'A'}));

    // In the order of removal: index 2 puts B back, and the answer is 2; index 1 puts A back, for
    // 1; index 0 puts the default procedure back, for 0.
    const WindowProcedure expected[] = {&ChainedProcedure<1>, &ChainedProcedure<0>, &DefWindowProc};
    for (int index = 2; index >= 0; --index)
    {
        gPassages.clear();
        SetWindowProcedure(window, gPrevious[index]);
        EXPECT_EQ(GetWindowProcedure(window), expected[2 - index]);
        EXPECT_EQ(SendMessage(window, Msg::User, 0, 0), index);
        EXPECT_EQ(gPassages.size(), static_cast<std::size_t>(index));
    }
}

TEST_F(SubclassTest, AProcedureThatRemovesItselfInFlightStillPassesThatMessageOn)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    gPrevious[0] = SetWindowProcedure(window, &ChainedProcedure<0>);
    gPrevious[1] = SetWindowProcedure(window, &ChainedProcedure<1>);
    gRemoveSelfOnUser = true;
    // B puts A back and calls it, A puts the default procedure back and calls that: 0 + 1 + 1 = 2,
    // though neither is installed any longer when the call returns.
    EXPECT_EQ(SendMessage(window, Msg::User, 0, 0), 2);
    EXPECT_EQ(gPassages, (std::vector<char>{'B', 'A'}));
    // A removed itself after B did, in the same message: only the default procedure is left.
    EXPECT_EQ(GetWindowProcedure(window), &DefWindowProc);
    gPassages.clear();
    EXPECT_EQ(SendMessage(window, Msg::User, 0, 0), 0);
    EXPECT_TRUE(gPassages.empty());
}

TEST_F(SubclassTest, TextRoundTripsInUtf8AndIsCutOnlyBetweenCharacters)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    // The literal is split before the "e" because that letter is a hex digit and would be read as
    // part of the escape. The text has 7 characters in 11 bytes.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    EXPECT_TRUE(SetWindowText(window, text.c_str()));
    EXPECT_EQ(GetWindowText(window), text);
    // The length is in bytes, 11 here, and not in characters.
    EXPECT_EQ(SendMessage(window, Msg::GetTextLength, 0, 0), static_cast<LResult>(text.size()));
    const struct
    {
        // The room includes the terminating zero. Room 5 leaves 4 bytes, enough for "Gr" and a
        // two-byte character; room 11 leaves 10, and the 8 bytes before the euro sign plus its 3
        // would make 11.
        WParam room;
        std::string expected;
    } kCases[] = {
        {1, ""},
        {3, "Gr"},
        {4, "Gr"},  // the next character needs two bytes
        {5, "Gr\xC3\xBC"},
        {11, "Gr\xC3\xBC\xC3\x9F" "e "},  // the euro sign needs three
        {64, text},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.room);
        char buffer[64];
        // Filled with a visible letter, so a copy that wrote no terminating zero would show in the
        // comparison.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        const LResult copied =
            SendMessage(window, Msg::GetText, c.room, reinterpret_cast<LParam>(buffer));
        EXPECT_EQ(copied, static_cast<LResult>(c.expected.size()));
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST_F(SubclassTest, UserDataPropertiesAndOwnerRoundTrip)
{
    const WindowHandle owner = MakeWindow(0, kNoWindow);
    const WindowHandle window = MakeWindow(Style::Popup, kNoWindow);
    int first = 0;
    int second = 0;
    // The setter answers with the former value, which is 0 on a new window.
    EXPECT_EQ(SetWindowLongPtr(window, Gwlp::UserData, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(window, Gwlp::UserData), 1234);
    EXPECT_TRUE(SetProp(window, "first", &first));
    EXPECT_TRUE(SetProp(window, "second", &second));
    // Setting a name again replaces its value; the name "second" keeps its own entry.
    EXPECT_TRUE(SetProp(window, "first", &second));
    EXPECT_EQ(GetProp(window, "first"), &second);
    EXPECT_EQ(RemoveProp(window, "second"), &second);
    EXPECT_EQ(GetProp(window, "second"), nullptr);
    EXPECT_EQ(RemoveProp(window, "second"), nullptr);
    EXPECT_FALSE(SetProp(window, "", &first));

    // On a window that is not a child this index sets the owner, and the former owner was none. On
    // the child below the same index reads the parent.
    EXPECT_EQ(SetWindowLongPtr(window, Gwlp::HwndParent, ToLParam(owner)), 0);
    EXPECT_EQ(GetWindow(window, Gw::Owner), owner);
    EXPECT_EQ(GetWindowLongPtr(window, Gwlp::HwndParent), ToLParam(owner));
    const WindowHandle child = MakeWindow(Style::Child, owner);
    EXPECT_EQ(GetWindowLongPtr(child, Gwlp::HwndParent), ToLParam(owner)) << "a child's parent";
    EXPECT_EQ(GetWindowModule(window), GetThisModule());
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
}

TEST_F(SubclassTest, ADeadHandleFailsEverywhereAndItsPropertiesAreGone)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    int value = 0;
    SetProp(window, "kept", &value);
    SetWindowLongPtr(window, Gwlp::UserData, 7);
    ASSERT_TRUE(DestroyWindow(window));
    // The slot is reused by the next window; the old handle must still be dead.
    const WindowHandle successor = MakeWindow(0, kNoWindow);
    ASSERT_NE(successor, window);

    EXPECT_FALSE(IsWindow(window));
    // Starts at a value other than 0, to show that the failed send resets it.
    LResult result = 99;
    EXPECT_FALSE(TrySendMessage(window, Msg::User, 0, 0, result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(PostMessage(window, Msg::User, 0, 0));
    EXPECT_EQ(GetProp(window, "kept"), nullptr);
    EXPECT_EQ(GetWindowLongPtr(window, Gwlp::UserData), 0);
    EXPECT_EQ(SetWindowProcedure(window, &DefWindowProc), nullptr);
    EXPECT_EQ(GetWindowText(window), "");
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), 0u);
    // The successor must start empty, without the property or the user data of the window whose
    // slot it took.
    EXPECT_EQ(GetProp(successor, "kept"), nullptr);
    EXPECT_EQ(GetWindowLongPtr(successor, Gwlp::UserData), 0);
}

TEST_F(SubclassTest, ClassesAreRegisteredOncePerNameAndModule)
{
    CWindowClass other;
    other.procedure = &DefWindowProc;
    other.module = GetThisModule();
    other.name = Testing::kPlainClass;
    other.style = ClassStyle::NoClose;
    EXPECT_FALSE(RegisterClass(other)) << "the fixture registered it";
    // The address of a local serves as a second module's handle, distinct from this module's.
    int elsewhere = 0;
    other.module = &elsewhere;
    EXPECT_TRUE(RegisterClass(other)) << "another module may use the same name";
    other.style = ClassStyle::DoubleClicks;
    other.background = 5;
    other.name = "Styled";
    ASSERT_TRUE(RegisterClass(other));
    const WindowHandle window =
        CreateWindowEx(0, "Styled", "", 0, 0, 0, 1, 1, kNoWindow, 0, &elsewhere, nullptr);
    EXPECT_EQ(GetClassName(window), "Styled");
    EXPECT_EQ(GetClassStyle(window), ClassStyle::DoubleClicks);
    EXPECT_EQ(GetClassBackground(window), 5u);
    // The same name with a null module does not find the class registered under the other one.
    EXPECT_EQ(CreateWindowEx(0, "Styled", "", 0, 0, 0, 1, 1, kNoWindow, 0, nullptr, nullptr),
        kNoWindow) << "the class belongs to another module";
    // A class can go only when its last window is gone: refused now, accepted after the destroy,
    // and refused again once the class no longer exists.
    EXPECT_FALSE(UnregisterClass("Styled", &elsewhere)) << "a window of it exists";
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClass("Styled", &elsewhere));
    EXPECT_FALSE(UnregisterClass("Styled", &elsewhere));
    EXPECT_FALSE(UnregisterClass("Message", nullptr)) << "the system's classes stay";
}

TEST_F(SubclassTest, DefaultProcedureAnswersHitTestsAndPassesTheWheelToTheParent)
{
    const WindowHandle parent = MakeWindow(0, kNoWindow, {0, 0, 20, 20});
    // The child covers only part of its parent, so x = 15 lies outside the child's 10 but inside
    // the parent's 20.
    const WindowHandle child = MakeWindow(Style::Child, parent, {0, 0, 10, 10});
    // The spy watches the parent alone. Its list must hold just the wheel, so the two hit tests
    // were answered by the child and not passed up.
    Headless::CMessageSpy spy(parent);
    EXPECT_EQ(SendMessage(child, Msg::NcHitTest, 0, MakeLParam(1, 1)), HitTest::Client);
    EXPECT_EQ(SendMessage(child, Msg::NcHitTest, 0, MakeLParam(15, 1)), HitTest::Nowhere);
    // The high word carries the wheel's turn, 120 for one notch. The position must reach the
    // parent unchanged.
    SendMessage(child, Msg::MouseWheel, 120u << 16, MakeLParam(2, 3));
    ASSERT_EQ(spy.GetIds(), (std::vector<MessageId>{Msg::MouseWheel}));
    EXPECT_EQ(spy.GetMessages()[0].lParam, MakeLParam(2, 3));
}

TEST(ModuleTest, HandlesAreSixteenUpperCaseHexDigits)
{
    // The value has 12 digits, so four zeros are put in front; a null handle gives sixteen zeros.
    EXPECT_EQ(FormatModuleHandle(reinterpret_cast<ModuleHandle>(0x7f12ab340000)),
        "00007F12AB340000");
    EXPECT_EQ(FormatModuleHandle(nullptr), "0000000000000000");
    EXPECT_NE(GetThisModule(), nullptr);
}

} // namespace
