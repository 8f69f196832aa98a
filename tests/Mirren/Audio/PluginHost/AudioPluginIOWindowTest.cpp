// The audio I/O window on the headless desktop, driven from inside its modal loop with injected
// input: the items of the count lists, the channel rows shown for each count, the channel lists
// and what a pick writes into the map, how each way of ending the run answers, and the pixels.
#include "Mirren/Audio/PluginHost/AudioPluginIOWindow.h"
#include "tests/Mirren/Audio/PluginHost/IOWindowTestSupport.h"

#include "tests/Mirren/GUI/Dialogs/DialogsTestSupport.h"
#include "tests/Mirren/GUI/GuiTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/ModalLoopSteps.h"
#include "tests/Support/TestFonts.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"

#include "Platform/Controls.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/Dialogs.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using Corvex::Testing::CModalStep;
using IOWindowTesting::IOWindowChildren;
using IOWindowTesting::IOWindowList;
using Platform::WindowHandle;

// Offers up to largestInputs and largestOutputs channels and uses the current counts.
class CIOWindowProcessor final : public Plugin::IAudioProcessor
{
public:
    // Takes the upper limits first and the counts in use second: {4, 4, 2, 2} offers up to 4
    // channels each way and uses 2.
    CIOWindowProcessor(int largestInputs, int largestOutputs, int inputs, int outputs)
        : largest(largestInputs, largestOutputs), current(inputs, outputs)
    {
    }

    // The counts in use, which the window shows in its automatic item, as in "Automatic (2)".
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &current;
    }
    // The upper limits, which decide how many counts the window lists and how many channel rows it
    // has.
    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &largest;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
    // No audio runs in these tests; the window needs the processor for its channel counts.
    void Process(const DSP::CProcessContext&) noexcept override {}

private:
    DSP::CProcessInfo largest;
    DSP::CIOConfiguration current;
};

// Reads the entries through the same messages a program would send to the control, so the list
// need not be open.
std::vector<std::string> IOWindowListItems(WindowHandle list)
{
    std::vector<std::string> items;
    const auto count = Platform::SendMessage(list, Platform::Cb::GetCount, 0, 0);
    for (Platform::LResult index = 0; index < count; ++index)
    {
        const auto length = Platform::SendMessage(list, Platform::Cb::GetLbTextLen,
                                                  static_cast<Platform::WParam>(index), 0);
        // The reported length leaves out the terminating zero, but the text message writes it too,
        // so the buffer needs one byte more.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        Platform::SendMessage(list, Platform::Cb::GetLbText, static_cast<Platform::WParam>(index),
                              reinterpret_cast<Platform::LParam>(text.data()));
        // Cuts the terminating zero off again; with it the string would differ from the expected
        // literal.
        text.resize(static_cast<size_t>(length));
        items.push_back(text);
    }
    return items;
}

// Which of the channel lists from first on, count of them, are shown.
std::vector<bool> ShownIOWindowLists(WindowHandle window, size_t first, size_t count)
{
    // Lists are numbered across the window: 0 and 1 hold the counts, then come the input channels,
    // then the output channels. With 4 of each, the inputs are 2 to 5 and the outputs 6 to 9.
    std::vector<bool> shown;
    for (size_t index = first; index < first + count; ++index)
        shown.push_back(Platform::IsWindowVisible(IOWindowList(window, index)));
    return shown;
}

// Opening the list and clicking the item: two steps.
std::vector<CModalStep> PickIOWindowItem(size_t list, int item)
{
    // The window is looked up when a step runs and not when it is made, since it does not exist
    // yet at that time. The item counts from 0 and includes the leading "Automatic" or "None".
    return {[list](WindowHandle window) { Platform::Headless::Click(IOWindowList(window, list)); },
            [list, item](WindowHandle window)
            { Platform::Headless::ClickListEntry(IOWindowList(window, list), item); }};
}

CModalStep ClickIOWindowButton(const char* text)
{
    // The step keeps the pointer and not a copy of the text, so the text must live until the step
    // has run. The tests pass literals.
    return [text](WindowHandle window)
    {
        const std::vector<WindowHandle> buttons =
            IOWindowChildren(window, Platform::kButtonClass, text);
        // Asks for exactly one match, so a renamed or doubled button is reported by its text and
        // no wrong one is clicked.
        ASSERT_EQ(buttons.size(), 1U) << text;
        Platform::Headless::Click(buttons.front());
    };
}

// Flattens the groups in the order given, so a pick of two steps can stand between single steps in
// one call.
std::vector<CModalStep> JoinIOWindowSteps(std::vector<std::vector<CModalStep>> parts)
{
    std::vector<CModalStep> steps;
    for (auto& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

class AudioPluginIOWindowTest : public GUI::Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        // The base sets up the desktop first, since the owner window below is created on it.
        CGuiTest::SetUp();
        // Text sizes and pixels depend on the font, so the tests use their own fonts and not those
        // of the machine.
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        ownerWindow =
            MakeWindow(Platform::Style::OverlappedWindow, Platform::kNoWindow, 10, 10, 400, 300);
        ASSERT_NE(ownerWindow, Platform::kNoWindow);
    }

    // Runs the window over the owner with the steps; what RunModal answered.
    bool Run(CAudioPluginIOWindow& window, const std::vector<CModalStep>& steps)
    {
        // Wraps the native handle for RunModal, which takes an owner object, and lives for as long
        // as the run lasts.
        GUI::Dialogs::Testing::CDialogOwner owner(ownerWindow);
        // RunModal blocks until the window ends, so the steps are handed over beforehand and run
        // inside its loop. Each list of steps in these tests ends with one that closes the window.
        return Corvex::Testing::RunWithModalSteps(window, steps,
                                                  [&] { return window.RunModal(&owner); });
    }

    WindowHandle ownerWindow = Platform::kNoWindow;
    // At most 4 inputs and outputs, using 2 of each.
    CIOWindowProcessor processor{4, 4, 2, 2};
};

TEST_F(AudioPluginIOWindowTest, TheCountListsOfferAutomaticThenEveryCount)
{
    // A count of -1 in the map means automatic. The item then also tells the processor's count,
    // and it drops the number once a fixed count is in force.
    const struct
    {
        const char* name;
        int32_t count;
        const char* automaticInputs;
        const char* automaticOutputs;
    } kCases[] = {{"automatic", -1, "Automatic (2)", "Automatic (2)"},
                  {"two channels", 2, "Automatic", "Automatic"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        DSP::CProcessorIOMap map;
        map.SetInputsCount(c.count);
        map.SetOutputsCount(c.count);
        CAudioPluginIOWindow window(&map, &processor, 8, 8);
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        // Starts at a value no list entry has, so the check below also fails if the step did not
        // run.
        int inputSelection = -2;
        EXPECT_FALSE(Run(
            window,
            {[&](WindowHandle native)
             {
                 inputs = IOWindowListItems(IOWindowList(native, 0));
                 outputs = IOWindowListItems(IOWindowList(native, 1));
                 inputSelection =
                     Platform::Headless::GetControlSnapshot(IOWindowList(native, 0)).selectedEntry;
             },
             ClickIOWindowButton("Cancel")}));
        EXPECT_EQ(inputs, (std::vector<std::string>{c.automaticInputs, "0 Inputs", "1 Input",
                                                    "2 Inputs", "3 Inputs", "4 Inputs"}));
        EXPECT_EQ(outputs, (std::vector<std::string>{c.automaticOutputs, "0 Outputs", "1 Output",
                                                     "2 Outputs", "3 Outputs", "4 Outputs"}));
        // The item of the count in force: the automatic one, or the one of 2 inputs.
        EXPECT_EQ(inputSelection, c.count + 1);
    }
}

TEST_F(AudioPluginIOWindowTest, ACountShowsTheRowsOfItsChannelsAndAutomaticHidesThemAll)
{
    // A new map is automatic both ways, so no channel row is shown until a count is picked.
    DSP::CProcessorIOMap map;
    CAudioPluginIOWindow window(&map, &processor, 8, 8);
    std::vector<bool> atStart;
    std::vector<bool> withTwo;
    std::vector<bool> outputsWithThree;
    std::vector<bool> automaticAgain;
    int32_t countWithTwo = 0;
    // Item 3 of the input list is 2 inputs and item 4 of the output list is 3 outputs, as item 0
    // is the automatic one. Picking item 0 at the end goes back to automatic.
    EXPECT_FALSE(Run(
        window,
        JoinIOWindowSteps(
            {{[&](WindowHandle native) { atStart = ShownIOWindowLists(native, 2, 8); }},
             PickIOWindowItem(0, 3),
             {[&](WindowHandle native)
              {
                  withTwo = ShownIOWindowLists(native, 2, 4);
                  // Read while the window is still open: the pick itself writes the count, without
                  // waiting for Ok.
                  countWithTwo = map.GetInputsCount();
              }},
             PickIOWindowItem(1, 4),
             {[&](WindowHandle native) { outputsWithThree = ShownIOWindowLists(native, 6, 4); }},
             PickIOWindowItem(0, 0),
             {[&](WindowHandle native) { automaticAgain = ShownIOWindowLists(native, 2, 4); }},
             {ClickIOWindowButton("Cancel")}})));
    // All eight channel lists exist from the start and are hidden; a count shows the first ones of
    // its section.
    EXPECT_EQ(atStart, std::vector<bool>(8, false));
    EXPECT_EQ(countWithTwo, 2);
    EXPECT_EQ(withTwo, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(outputsWithThree, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(automaticAgain, std::vector<bool>(4, false));
    EXPECT_EQ(map.GetInputsCount(), -1);
    // Cancel does not take the picked count back. The window writes straight into the map it was
    // given.
    EXPECT_EQ(map.GetOutputsCount(), 3);
}

TEST_F(AudioPluginIOWindowTest, ChannelListsOfferTheSlotChannelsAndWriteTheMap)
{
    DSP::CProcessorIOMap map;
    // Input 1 names a channel the slot does not offer: shown as "None", kept until picked.
    map.SetInputs(2, {2, 9});
    // Plug-in output 0 goes to slot channel 0 and output 1 to slot channel 1. The second is set to
    // "None" below.
    map.SetOutputs(2, {0, 1});
    CAudioPluginIOWindow window(&map, &processor, 8, 8);
    std::vector<std::string> items;
    int firstInput = -2;
    int secondInput = -2;
    std::vector<int32_t> inputsMapBeforePick;
    // List 7 is the second output list, as 6 is the first. Item 5 of list 2 is "Channel 5", which
    // the map stores as 4.
    EXPECT_TRUE(Run(
        window,
        JoinIOWindowSteps(
            {{[&](WindowHandle native)
              {
                  items = IOWindowListItems(IOWindowList(native, 2));
                  firstInput =
                      Platform::Headless::GetControlSnapshot(IOWindowList(native, 2)).selectedEntry;
                  secondInput =
                      Platform::Headless::GetControlSnapshot(IOWindowList(native, 3)).selectedEntry;
                  inputsMapBeforePick = map.GetInputsMap();
              }},
             // "None" for plug-in output 1, Channel 5 for plug-in input 0.
             PickIOWindowItem(7, 0),
             PickIOWindowItem(2, 5),
             {ClickIOWindowButton("Ok")}})));
    // The labels count from 1 while the map counts from 0, with "None" in front: slot channel c is
    // item c + 1.
    EXPECT_EQ(items,
              (std::vector<std::string>{"None", "Channel 1", "Channel 2", "Channel 3", "Channel 4",
                                        "Channel 5", "Channel 6", "Channel 7", "Channel 8"}));
    // The map holds 2 for input 0, so item 3, "Channel 3", is selected.
    EXPECT_EQ(firstInput, 3);
    // The slot offers channels 0 to 7, so 9 has no item and the list falls back to item 0.
    EXPECT_EQ(secondInput, 0);
    // Showing "None" for the unknown channel must not write to the map, or opening the window
    // would already lose the setting.
    EXPECT_EQ(inputsMapBeforePick, (std::vector<int32_t>{2, 9}));
    // The pick replaced the 2 by 4 and left the neighbouring 9 alone, so a pick writes its own
    // entry and not the whole row.
    EXPECT_EQ(map.GetInputsMap(), (std::vector<int32_t>{4, 9}));
    // Picking "None" stores -1, the map's mark for a channel without connection.
    EXPECT_EQ(map.GetOutputsMap(), (std::vector<int32_t>{0, -1}));
}

TEST_F(AudioPluginIOWindowTest, OnlyOkAnswersTrueWhateverTheCopyWent)
{
    // Each case makes the same changes and differs in its last step, so the answer can come from
    // nothing but the way the window ended.
    const struct
    {
        const char* name;
        CModalStep end;
        bool expected;
    } kCases[] = {
        {"Ok", ClickIOWindowButton("Ok"), true},
        {"Cancel", ClickIOWindowButton("Cancel"), false},
        {"close box",
         [](WindowHandle native) { EXPECT_TRUE(Platform::Headless::PressCloseBox(native)); },
         false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        DSP::CProcessorIOMap map;
        CAudioPluginIOWindow window(&map, &processor, 2, 2);
        // Starts with the value that would fail the check, so a step that did not run cannot pass
        // unnoticed.
        bool wasOwnerEnabled = true;
        const bool answer =
            Run(window, JoinIOWindowSteps({PickIOWindowItem(0, 2),
                                           {[&](WindowHandle native)
                                            {
                                                // Has to be read inside the loop, because the owner
                                                // is disabled just while the window runs and enabled
                                                // again by the time Run returns.
                                                wasOwnerEnabled =
                                                    Platform::IsWindowEnabled(ownerWindow);
                                                // The mute check box.
                                                const std::vector<WindowHandle> boxes =
                                                    IOWindowChildren(native, Platform::kButtonClass,
                                                                     "Mute unused channels");
                                                ASSERT_EQ(boxes.size(), 1U);
                                                Platform::Headless::Click(boxes.front());
                                            }},
                                           {c.end}}));
        EXPECT_EQ(answer, c.expected);
        EXPECT_FALSE(wasOwnerEnabled);
        EXPECT_TRUE(Platform::IsWindowEnabled(ownerWindow));
        // Ending the run also destroys the native window, whichever way it ended.
        EXPECT_FALSE(window.IsCreated());
        // The copy changed all the same.
        EXPECT_EQ(map.GetInputsCount(), 1);
        EXPECT_TRUE(map.IsMuteUnusedChannels());
    }
}

TEST_F(AudioPluginIOWindowTest, AProcessorWithoutChannelsGivesEmptySections)
{
    // No channels at all, neither offered nor in use.
    CIOWindowProcessor silent(0, 0, 0, 0);
    DSP::CProcessorIOMap map;
    CAudioPluginIOWindow window(&map, &silent, 2, 2);
    // The handles are stale once the run is over, so afterwards only their number is used.
    std::vector<WindowHandle> lists;
    std::vector<std::string> inputs;
    EXPECT_FALSE(Run(window, {[&](WindowHandle native)
                              {
                                  lists = IOWindowChildren(native, Platform::kComboBoxClass);
                                  inputs = IOWindowListItems(IOWindowList(native, 0));
                              },
                              ClickIOWindowButton("Cancel")}));
    // Just the two count lists remain. Hidden channel lists would be counted as well, so none were
    // created.
    EXPECT_EQ(lists.size(), 2U);
    // Zero is still a count one can pick, next to the automatic item that also comes to zero.
    EXPECT_EQ(inputs, (std::vector<std::string>{"Automatic (0)", "0 Inputs"}));
}

// Every control shown (the lists, the mute box, Ok and Cancel) stands inside the client area, the
// window's side margin (15) clear of its left and right edges; the channel lists end at that
// margin, as does Cancel.
TEST_F(AudioPluginIOWindowTest, TheControlsKeepTheSideMarginsInsideTheWindow)
{
    constexpr int kSideMargin = 15;
    DSP::CProcessorIOMap map;
    // Two inputs and three outputs show five channel rows, enough to check both sections.
    map.SetInputs(2, {0, 1});
    map.SetOutputs(3, {1, 0, -1});
    CAudioPluginIOWindow window(&map, &processor, 4, 4);
    EXPECT_FALSE(Run(
        window,
        {[&](WindowHandle native)
         {
             Platform::CRect client{};
             ASSERT_TRUE(Platform::GetClientRect(native, client));
             Platform::CPoint origin{0, 0};
             // Window rectangles come in screen coordinates, so the client area's corner is moved
             // there before the margins are added.
             ASSERT_TRUE(Platform::ClientToScreen(native, origin));
             const int left = origin.x + kSideMargin;
             const int right = origin.x + client.GetWidth() - kSideMargin;
             std::vector<WindowHandle> controls;
             for (const char* const className : {Platform::kComboBoxClass, Platform::kButtonClass})
                 for (const WindowHandle control : IOWindowChildren(native, className))
                     if (Platform::IsWindowVisible(control))
                         controls.push_back(control);
             // Two count lists and five channel lists make 7; the mute box, Ok and Cancel make 3.
             // Without this check the loop below could pass on an empty list.
             ASSERT_GE(controls.size(), 7u + 3u);
             for (const WindowHandle control : controls)
             {
                 SCOPED_TRACE(Platform::GetWindowText(control));
                 Platform::CRect rect{};
                 ASSERT_TRUE(Platform::GetWindowRect(control, rect));
                 EXPECT_GE(rect.left, left);
                 EXPECT_LE(rect.right, right);
             }
             Platform::CRect cancel{};
             ASSERT_TRUE(Platform::GetWindowRect(
                 IOWindowChildren(native, Platform::kButtonClass, "Cancel").at(0), cancel));
             EXPECT_EQ(cancel.right, right);
             Platform::CRect lastList{};
             // List 6 is the first output list. The four input lists take 2 to 5 even though two
             // of them are hidden here.
             ASSERT_TRUE(Platform::GetWindowRect(IOWindowList(native, 6), lastList));
             EXPECT_EQ(lastList.right, right);
         },
         ClickIOWindowButton("Cancel")}));
}

TEST_F(AudioPluginIOWindowTest, TheOpenWindowLooksAsItsReference)
{
    DSP::CProcessorIOMap map;
    // Crossed outputs and one without connection put different selections into the picture, "None"
    // among them.
    map.SetInputs(2, {0, 1});
    map.SetOutputs(3, {1, 0, -1});
    CAudioPluginIOWindow window(&map, &processor, 4, 4);
    window.SetTitle("Audio I/O");
    // The comparison happens inside a step, so this flag shows that it took place at all.
    bool isCaptured = false;
    EXPECT_FALSE(Run(window, {[&](WindowHandle native)
                              {
                                  // The surface belongs to the test and is destroyed after the
                                  // comparison. A mismatch is reported without leaving the step,
                                  // so it is freed in that case too.
                                  cairo_surface_t* const capture =
                                      Platform::Headless::Capture(native, true);
                                  EXPECT_TRUE(Corvex::Testing::MatchesReference(
                                      capture, "plugin-host/audio-io-window.png", {8, 0.002}));
                                  cairo_surface_destroy(capture);
                                  isCaptured = true;
                              },
                              ClickIOWindowButton("Cancel")}));
    EXPECT_TRUE(isCaptured);
}

} // namespace
} // namespace Mirren::Audio::PluginHost
