// The Control Input and Control Output pages on the headless desktop: one row per parameter that
// has a setting, the channel ranges, Learn (one row at a time, new messages only), "Use global
// setting" switching the other controls, the response names, the all-parameters controls, rows
// that follow their settings, a page that opens without changing a setting, and a page built
// again after its window went.
#include "SettingsDialogTestSupport.h"

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// Where the parameter rows start on each page, below the switches and the all-parameters row,
// and the columns of a parameter row.
struct CCCPageLayout
{
    // An index into the rows that OpenControlRows returns. The row just before it, firstParamRow -
    // 1, is the all-parameters row.
    std::size_t firstParamRow;
    // Columns count from 0 within a parameter row; the all-parameters row has fewer controls, so
    // these indexes do not fit it.
    std::size_t channelColumn;
    std::size_t numberColumn;
    std::size_t learnColumn;
    std::size_t curveColumn;
};

// Input page with "Use global setting" and the send-MIDI switch: MIDI, channel, number, Learn,
// response. Output page with "Use global setting": automation first.
constexpr CCCPageLayout kInputPageLayout{3, 1, 2, 3, 4};
// There is no send-MIDI row here, so the parameters start one row earlier than on the input page.
// The automation switch in column 0 moves the later columns one to the right: channel from 1 to 2,
// response from 4 to 5.
constexpr CCCPageLayout kOutputPageLayout{2, 2, 3, 4, 5};

// The tests make a set of values, open a page over it with OpenControlRows and then work on the
// returned window handles by row and column. What the page did is read back from the settings
// inside the values, and what it shows from the handles.
class MIDICCSettingsPaneTest : public CSettingsDialogTest
{
protected:
    // The rows of the Control Input (or Control Output) page of a preset dialog over values.
    std::vector<std::vector<WindowHandle>> OpenControlRows(CSettingsDialogValues& values,
        bool isOutput)
    {
        // In a test that loops over cases, this also replaces the dialog of the case before.
        dialog = values.MakeDialog(false);
        OpenSettingsDialog(*dialog, ownerWindow);
        dialog->SelectPage(isOutput ? CPluginSettingsDialog::kControlOutputPage
                                    : CPluginSettingsDialog::kControlInputPage);
        // Runs what is pending after the page switch, so that the title and rows are read from a
        // settled page.
        Platform::Headless::Pump();
        // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_EQ(SettingsPageOnShow(dialog->GetNativeHandle()),
            isOutput ? "Control Output" : "Control Input");
        return SettingsControlRows(dialog->GetNativeHandle());
    }
};

// Only the input counts vary; the output side stays at three settings and three parameters, which
// the tests of the output page count on.
CSettingsDialogShape CCPageShape(int inputCount, int inputParamCount)
{
    CSettingsDialogShape shape;
    shape.inputCount = inputCount;
    shape.inputParamCount = inputParamCount;
    shape.outputCount = 3;
    shape.outputParamCount = 3;
    return shape;
}

TEST_F(MIDICCSettingsPaneTest, OnlyParametersWithASettingGetARow)
{
    const struct
    {
        int settings;
        int params;
        // The smaller of the two counts: three settings for five parameters give three rows, and
        // so do five settings for three parameters.
        std::size_t rows;
    } kCases[] = {{3, 5, 3}, {5, 3, 3}, {4, 4, 4}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.settings << " settings, " << c.params << " params");
        CSettingsDialogValues& values = MakeValues(CCPageShape(c.settings, c.params));
        const auto rows = OpenControlRows(values, false);
        ASSERT_EQ(rows.size(), kInputPageLayout.firstParamRow + c.rows);
        // The five controls are MIDI, channel, number, Learn and response, so the curve column, 4,
        // is the last one.
        for (std::size_t i = kInputPageLayout.firstParamRow; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].size(), 5u);
    }
}

TEST_F(MIDICCSettingsPaneTest, OutputChannelsStartAt1AndInputChannelsAt0)
{
    const struct
    {
        const char* name;
        bool isOutput;
        // What the all-parameters channel box shows on opening, which is the lowest channel of the
        // page: 0 for input, 1 for output.
        const char* allChannel;
        const char* typed;
        // What the setting holds after typing. Text outside the range is brought to the nearest
        // end: on the output page "0" is stored as 1 and "17" as 16.
        int stored;
    } kCases[] = {
        {"input, 0 is any channel", false, "0", "0", 0},
        {"output, 0 is below the range", true, "1", "0", 1},
        {"output, 17 is above it", true, "1", "17", 16},
        {"input, 16", false, "0", "16", 16},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
        CSettingsTestVector& settings = c.isOutput ? values.outputSettings : values.inputSettings;
        // Differs from each stored value expected below, so a box that ignored the typing would
        // fail.
        settings[0].channel = 5;
        const CCCPageLayout& layout = c.isOutput ? kOutputPageLayout : kInputPageLayout;
        const auto rows = OpenControlRows(values, c.isOutput);
        ASSERT_GT(rows.size(), layout.firstParamRow);
        // The all-parameters channel sits before the all-parameters response list.
        const auto& allRow = rows[layout.firstParamRow - 1];
        // Counting from the end fits both pages: index 1 of three controls on the input page,
        // index 2 of four on the output page.
        EXPECT_EQ(SettingsControlText(allRow[allRow.size() - 2]), c.allChannel);
        TypeIntoSettingsBox(rows[layout.firstParamRow][layout.channelColumn], c.typed);
        EXPECT_EQ(settings[0].channel, c.stored);
    }
}

TEST_F(MIDICCSettingsPaneTest, LearnWorksInOneRowAtATimeAndTakesOnlyNewMessages)
{
    CSettingsDialogValues& values = MakeValues(CCPageShape(5, 5));
    const auto rows = OpenControlRows(values, false);
    ASSERT_EQ(rows.size(), kInputPageLayout.firstParamRow + 5);
    // Takes a parameter's index, not a row of the page: learnOf(4) is rows[3 + 4][3].
    const auto learnOf = [&](int row)
    { return rows[kInputPageLayout.firstParamRow + row][kInputPageLayout.learnColumn]; };
    EXPECT_EQ(Platform::GetWindowText(learnOf(0)), "Learn");

    ClickSettingsControl(learnOf(4));
    EXPECT_TRUE(IsSettingsChecked(learnOf(4)));
    // Row 4 has to let go when row 1 starts, or one message would be written to both settings.
    ClickSettingsControl(learnOf(1));
    EXPECT_TRUE(IsSettingsChecked(learnOf(1)));
    EXPECT_FALSE(IsSettingsChecked(learnOf(4)));
    // Turning Learn on takes nothing from the message already there.
    EXPECT_EQ(values.inputSettings[1].channel, 0);
    EXPECT_EQ(values.inputSettings[1].number, 65);

    // Channel 3 and number 20 go to setting 1, the one row with Learn on; the others keep their
    // initial 0 and 65.
    values.message.Set({3, 20, 64}, false);
    Platform::Headless::Pump();
    EXPECT_EQ(values.inputSettings[1].channel, 3);
    EXPECT_EQ(values.inputSettings[1].number, 20);
    for (int other : {0, 2, 3, 4})
    {
        EXPECT_EQ(values.inputSettings[other].channel, 0) << other;
        EXPECT_EQ(values.inputSettings[other].number, 65) << other;
    }

    // The same message again changes nothing: the row keeps what the user typed since.
    TypeIntoSettingsBox(rows[kInputPageLayout.firstParamRow + 1][kInputPageLayout.channelColumn],
        "7");
    // Makes sure the typed 7 was stored; without it the check after the repeated message would say
    // nothing about the message.
    ASSERT_EQ(values.inputSettings[1].channel, 7);
    values.message.Set({3, 20, 64}, false);
    Platform::Headless::Pump();
    EXPECT_EQ(values.inputSettings[1].channel, 7);

    // Learn stays on after a message, so this different one replaces the typed channel 7 with 4
    // and the number 20 with 21.
    values.message.Set({4, 21, 64}, false);
    Platform::Headless::Pump();
    EXPECT_EQ(values.inputSettings[1].channel, 4);
    EXPECT_EQ(values.inputSettings[1].number, 21);
    // Row 4 lost its Learn to row 1 and so never received a number.
    EXPECT_EQ(values.inputSettings[4].number, 65);
}

// Learn takes the next message's channel and number together, also where one of them (or both)
// equals the last message's.
TEST_F(MIDICCSettingsPaneTest, LearnTakesTheNextMessageWhole)
{
    const struct
    {
        const char* name;
        // The row that learns the earlier message, -1 for none.
        int earlierRow;
        SMIDICCMessageValues earlier;
        // Differs from the earlier message in at least one field, so that it counts as new; in the
        // first two cases only the value moves, such as 64 to 70. Row 1 starts at channel 0 and
        // number 65, so taking just the field that changed would leave a wrong half: {5, 20} after
        // {3, 20} would end as channel 5 with number 65.
        SMIDICCMessageValues next;
    } kCases[] = {
        {"the controller moved last, moved again", -1, {3, 20, 64}, {3, 20, 70}},
        {"the controller another row just learned", 0, {3, 20, 64}, {3, 20, 65}},
        {"the same controller on a new channel", -1, {3, 20, 64}, {5, 20, 64}},
        {"a new controller on the same channel", -1, {3, 20, 64}, {3, 21, 64}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
        const auto rows = OpenControlRows(values, false);
        ASSERT_EQ(rows.size(), kInputPageLayout.firstParamRow + 3);
        const auto learnOf = [&](int row)
        { return rows[kInputPageLayout.firstParamRow + row][kInputPageLayout.learnColumn]; };
        // In the second case row 0 learns {3, 20} first; the click on row 1 further down then
        // takes Learn over from it.
        if (c.earlierRow >= 0)
            ClickSettingsControl(learnOf(c.earlierRow));
        // With no row learning, this only becomes the message already there when Learn is switched
        // on.
        values.message.Set(c.earlier, false);
        Platform::Headless::Pump();
        ClickSettingsControl(learnOf(1));
        ASSERT_TRUE(IsSettingsChecked(learnOf(1)));
        values.message.Set(c.next, false);
        Platform::Headless::Pump();
        EXPECT_EQ(values.inputSettings[1].channel, c.next.channel);
        EXPECT_EQ(values.inputSettings[1].number, c.next.number);
        if (c.earlierRow >= 0)
        {
            EXPECT_EQ(values.inputSettings[c.earlierRow].channel, c.earlier.channel);
            EXPECT_EQ(values.inputSettings[c.earlierRow].number, c.earlier.number);
        }
    }
}

TEST_F(MIDICCSettingsPaneTest, UseGlobalSettingSwitchesEveryOtherControl)
{
    for (const bool isOutput : {false, true})
    {
        SCOPED_TRACE(isOutput ? "output" : "input");
        CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
        auto rows = OpenControlRows(values, isOutput);
        // The first control of both pages. It is kept out of the others because it has to stay
        // usable to be switched off again.
        const WindowHandle useGlobal = rows[0][0];
        // The input page gives 1 + 3 + 3 * 5 = 19 controls and the output page 4 + 3 * 6 = 22.
        // Checking the count first keeps the loops below from passing on an incomplete list.
        std::vector<WindowHandle> others;
        for (const auto& row : rows)
            for (WindowHandle control : row)
                if (control != useGlobal)
                    others.push_back(control);
        // The send-MIDI switch, the all-parameters controls and every row's controls.
        ASSERT_EQ(others.size(), isOutput ? 4u + 3u * 6u : 1u + 3u + 3u * 5u);
        for (WindowHandle control : others)
            EXPECT_TRUE(Platform::IsWindowEnabled(control));

        ClickSettingsControl(useGlobal);
        EXPECT_TRUE((isOutput ? values.useGlobalOutput : values.useGlobalInput)->GetValue());
        for (WindowHandle control : others)
            EXPECT_FALSE(Platform::IsWindowEnabled(control));

        // The second click has to bring back the controls as well as clear the value.
        ClickSettingsControl(useGlobal);
        EXPECT_FALSE((isOutput ? values.useGlobalOutput : values.useGlobalInput)->GetValue());
        for (WindowHandle control : others)
            EXPECT_TRUE(Platform::IsWindowEnabled(control));
    }
}

TEST_F(MIDICCSettingsPaneTest, WithoutAUseGlobalValueEverythingIsEnabled)
{
    CSettingsDialogShape shape = CCPageShape(3, 3);
    // Removes the switch's row, so the rest moves up by one: five rows in place of six, with
    // send-MIDI in row 0. The fixed page layouts do not fit this page.
    shape.hasUseGlobal = false;
    CSettingsDialogValues& values = MakeValues(shape);
    const auto rows = OpenControlRows(values, false);
    // The send-MIDI switch, the all-parameters row and three rows.
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(rows[0].size(), 1u);
    for (const auto& row : rows)
        for (WindowHandle control : row)
            EXPECT_TRUE(Platform::IsWindowEnabled(control));
    // Shows that row 0 really is the send-MIDI switch and that it works.
    ClickSettingsControl(rows[0][0]);
    EXPECT_TRUE(values.sendMIDI->GetValue());
}

TEST_F(MIDICCSettingsPaneTest, TheResponseNamesRunSlowToFastOnTheOutputPage)
{
    const struct
    {
        const char* name;
        bool isOutput;
        int entry;
        const char* text;
        // The stored curve equals the entry's index on both pages; only the text depends on the
        // direction. Entry 0 stores 0 either way, but reads "Slow 5" on the output page and "Fast
        // 5" on the input page.
        int curve;
    } kCases[] = {
        {"output, Slow 5", true, 0, "Slow 5", 0},
        {"input, Slow 5", false, 12, "Slow 5", 12},
        {"input, Fast 5", false, 0, "Fast 5", 0},
        {"output, Linear", true, 6, "Linear", 6},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
        CSettingsTestVector& settings = c.isOutput ? values.outputSettings : values.inputSettings;
        // None of the cases picks entry 3, so each pick is a change, and the list must first show
        // the stored curve.
        settings[0].curve = 3;
        const CCCPageLayout& layout = c.isOutput ? kOutputPageLayout : kInputPageLayout;
        const auto rows = OpenControlRows(values, c.isOutput);
        const WindowHandle list = rows[layout.firstParamRow][layout.curveColumn];
        EXPECT_EQ(Platform::Headless::GetControlSnapshot(list).selectedEntry, 3);
        EXPECT_EQ(SettingsListEntryText(list, c.entry), c.text);
        PickSettingsListEntry(list, c.entry);
        EXPECT_EQ(Platform::Headless::GetControlSnapshot(list).selectedEntry, c.entry);
        EXPECT_EQ(settings[0].curve, c.curve);
    }
}

TEST_F(MIDICCSettingsPaneTest, AnAllParametersControlSetsItsColumnInEveryRowButNotTheOtherWay)
{
    CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
    const auto rows = OpenControlRows(values, false);
    const auto& allRow = rows[kInputPageLayout.firstParamRow - 1];
    // The switch, the channel and the response; number and Learn have no all-parameters control.
    ASSERT_EQ(allRow.size(), 3u);

    ClickSettingsControl(allRow[0]);
    TypeIntoSettingsBox(allRow[1], "5");
    PickSettingsListEntry(allRow[2], 2);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(values.inputSettings[i].midiEnabled);
        EXPECT_EQ(values.inputSettings[i].channel, 5);
        EXPECT_EQ(values.inputSettings[i].curve, 2);
        const auto& row = rows[kInputPageLayout.firstParamRow + i];
        EXPECT_TRUE(IsSettingsChecked(row[0]));
        EXPECT_EQ(SettingsControlText(row[kInputPageLayout.channelColumn]), "5");
    }

    // An edit in one row stays there: setting 0 gets 9, while the other settings and the
    // all-parameters box keep 5.
    TypeIntoSettingsBox(rows[kInputPageLayout.firstParamRow][kInputPageLayout.channelColumn], "9");
    EXPECT_EQ(values.inputSettings[0].channel, 9);
    EXPECT_EQ(values.inputSettings[1].channel, 5);
    EXPECT_EQ(values.inputSettings[2].channel, 5);
    EXPECT_EQ(SettingsControlText(allRow[1]), "5");
}

TEST_F(MIDICCSettingsPaneTest, TheOutputPageFeedsAutomationToEveryRow)
{
    CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
    const auto rows = OpenControlRows(values, true);
    const auto& allRow = rows[kOutputPageLayout.firstParamRow - 1];
    ASSERT_EQ(allRow.size(), 4u);
    // Control 0 is the automation switch on this page. The MIDI flags checked below must stay off,
    // which shows that the two columns are not mixed up.
    ClickSettingsControl(allRow[0]);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(values.outputSettings[i].automationEnabled) << i;
        EXPECT_FALSE(values.outputSettings[i].midiEnabled) << i;
    }
}

// A setting changed elsewhere while the page is open (a control's own set-up window, a learn
// from the editor) shows in its row at once.
TEST_F(MIDICCSettingsPaneTest, ARowFollowsItsSettingChangedElsewhere)
{
    CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
    const auto rows = OpenControlRows(values, false);
    const auto& row = rows[kInputPageLayout.firstParamRow + 1];
    ASSERT_FALSE(IsSettingsChecked(row[0]));
    // Uses the setters, since a plain write to a field would tell the open page nothing.
    values.inputSettings[1].SetChannel(11);
    values.inputSettings[1].SetNumber(42);
    values.inputSettings[1].SetMIDIEnabled(true);
    Platform::Headless::Pump();
    EXPECT_EQ(SettingsControlText(row[kInputPageLayout.channelColumn]), "11");
    EXPECT_EQ(SettingsControlText(row[kInputPageLayout.numberColumn]), "42");
    EXPECT_TRUE(IsSettingsChecked(row[0]));
    EXPECT_EQ(SettingsControlText(
                  rows[kInputPageLayout.firstParamRow][kInputPageLayout.channelColumn]),
              "0");
}

TEST_F(MIDICCSettingsPaneTest, OpeningThePagesChangesNoSetting)
{
    CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
    // Values the all-parameters controls do not show.
    for (int i = 0; i < 3; ++i)
    {
        // Written to the fields before the page exists, so these writes add nothing to the
        // notification counts. The channels become 2, 3 and 4, while the all-parameters box opens
        // at 0.
        values.inputSettings[i].channel = 2 + i;
        values.outputSettings[i].curve = 10;
    }
    const auto inputRows = OpenControlRows(values, false);
    dialog->SelectPage(CPluginSettingsDialog::kControlOutputPage);
    Platform::Headless::Pump();
    // A page that pushed its all-parameters values into the rows while being built would be
    // counted here, even if the values were then put back.
    EXPECT_EQ(values.inputSettings.CountNotifications(), 0);
    EXPECT_EQ(values.outputSettings.CountNotifications(), 0);
    EXPECT_FALSE(values.useGlobalInput->GetValue());
    EXPECT_FALSE(values.sendMIDI->GetValue());
    // The handles of the input page can still be read after the switch to the output page; row 1
    // shows 2 + 1 = 3.
    EXPECT_EQ(SettingsControlText(
                  inputRows[kInputPageLayout.firstParamRow + 1][kInputPageLayout.channelColumn]),
        "3");
}

// The page's window goes and comes back: it is cleared (links and controls before the values
// they use) and built again, once, with its links working.
TEST_F(MIDICCSettingsPaneTest, APageBuiltAgainHasOneSetOfWorkingControls)
{
    CSettingsDialogValues& values = MakeValues(CCPageShape(3, 3));
    // Only the number of rows is kept, because the handles do not outlive the window that Destroy
    // takes away.
    const std::size_t firstRows = OpenControlRows(values, false).size();
    dialog->Destroy();
    OpenSettingsDialog(*dialog, ownerWindow);
    const auto rows = SettingsControlRows(dialog->GetNativeHandle());
    // Controls left from the first build would make this larger. No page is selected again, so the
    // match with six rows also shows that the input page came back.
    ASSERT_EQ(rows.size(), firstRows);
    ClickSettingsControl(rows[kInputPageLayout.firstParamRow - 1][0]);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(values.inputSettings[i].midiEnabled) << i;
    ClickSettingsControl(rows[kInputPageLayout.firstParamRow][kInputPageLayout.learnColumn]);
    // No pump follows: the learning row takes the message during Set.
    values.message.Set({9, 99, 1}, false);
    EXPECT_EQ(values.inputSettings[0].number, 99);
    // With the dialog gone nothing may still listen to the message, so the next one must leave the
    // number at 99.
    dialog.reset();
    values.message.Set({10, 100, 1}, false);
    EXPECT_EQ(values.inputSettings[0].number, 99);
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
