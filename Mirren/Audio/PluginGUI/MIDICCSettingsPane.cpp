// The Control Input and Control Output pages: the switch rows, the table of settings, the
// all-parameters feeds, the Learn links and the clearing order. Not RT: GUI thread only.
#include "Mirren/Audio/PluginGUI/MIDICCSettingsPane.h"

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDICCValueWrappers.h"
#include "Mirren/Audio/PluginGUI/MIDICurveDisplayNames.h"
#include "Mirren/Audio/PluginGUI/SettingsPaneParts.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureParamLink.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamTextEditBox.h"
#include "Mirren/DataModel/MultipleCaptureParamLink.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/LayoutOptions.h"
#include "Mirren/Layout/TableLayoutCell.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Mirren::Audio::Plugin
{

namespace
{
using DataModel::IConstParamObject;
using DataModel::IParamObject;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureParamLink;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CParamInfo;
using CMessageValueWrapper = DataModel::TConstParamValueWrapper<IConstMIDICCMessage, int>;

constexpr int kCCPaneHorizontalLineStep = 5;
constexpr int kCCPaneVerticalLineStep = 20;
constexpr int kCCPaneMargin = 10;
constexpr int kCCPaneSpacing = 8;
constexpr int kCCTableColumnSpacing = 6;
constexpr int kCCTableRowSpacing = 4;
// The height of the empty rows around the "All Parameters " row.
constexpr int kCCTableGapHeight = 6;
constexpr Core::C2DSize kCCNumberBoxSize{30, 20};
constexpr Core::C2DSize kCCLearnSize{60, 25};
constexpr Core::C2DSize kCCCurveListSize{72, 22};
constexpr Core::C2DSize kCCMinSize{70, 14};
constexpr Core::C2DSize kCCMaxSize{70, 10};
constexpr int kCCRangePixelRange = 100;
constexpr int kCCCurveNameBytes = 16;
// The curve that the all-parameters list starts with. It is a position in the curve list, so it
// has to stay below kMIDICurveCount.
constexpr int kCCLinearCurve = 6;
// The output page starts at channel 1; the input page starts at kMIDIAnyChannel instead, see
// GetChannelMin.
constexpr int kCCOutputChannelMin = 1;

// A Learn link: every message it hears goes into the row, also a value that equals the one it
// copied last, so that the next message is taken whole (its channel with its number). Triggered
// on modification only, it copies nothing when it is switched on.
class CLearnLink final : public CCaptureParamLink
{
public:
    using CCaptureParamLink::CCaptureParamLink;

protected:
    // Copies without comparing the two ends and does nothing while one is missing. If the last
    // learned number was 7 and the user then typed 20, another message with number 7 puts 7 back.
    void Update() override
    {
        if (GetSource() != nullptr && GetTarget() != nullptr)
            GetTarget()->SetValue(GetSource()->GetValue());
    }
};

// The learn exclusion: whatever its sources hold, every other Learn switch goes off.
double MergeToZero(DataModel::Objects::MergeValues&)
{
    return 0.0;
}

// Describes the switches that stand for no stored setting: the all-parameters switches and the
// Learn buttons. They run from 0 to 1 and start at 0. The switches in the parameter rows take
// their description from DescribeMIDICCValue instead.
CParamInfo DescribeCCSwitch()
{
    return CParamInfo(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
}

Layout::CLayoutOptions CCLeftAligned()
{
    Layout::CLayoutOptions options;
    options.SetHAlign(Core::Align::kLeft);
    return options;
}

void AddCCWidgetCell(Layout::CBaseGroupLayoutCell& group, GUI::IWidget& widget,
                     const Layout::CLayoutOptions& options = Layout::CLayoutOptions())
{
    group.AddCell(MakeSettingsWidgetCell(widget), options, 1);
}

void AddCCLightCell(Layout::CBaseGroupLayoutCell& group, GUI::ILightWidget& widget,
                    const Layout::CLayoutOptions& options = Layout::CLayoutOptions())
{
    group.AddCell(MakeSettingsLightCell(widget), options, 1);
}

// Cells fall into columns by the order in which they are added, so a column without a control
// still needs a cell; without it the later cells of the row would slide left under the wrong
// headers.
void AddCCEmptyCell(Layout::CTableLayoutCell& table)
{
    table.AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical),
                  Layout::CLayoutOptions(), 1);
}

// A single cell is enough to give the row its height, so the other columns get none.
void AddCCGapRow(Layout::CTableLayoutCell& table)
{
    table.AddRow(Layout::CTableRowOptions());
    table.AddCell(new Layout::CGroupLayoutCell(0, kCCTableGapHeight, 0, 0, 0, Layout::kVertical),
                  Layout::CLayoutOptions(), 1);
}

// Shows the value as a whole number and without a unit, so channel 5 reads "5".
void FormatCCNumberBox(DataModel::GUIWidgets::CGUISysParamTextEditBox& box)
{
    DataModel::Objects::CParamDataToText& format = box.GetParamControl().GetConverter();
    format.GetNumberFormat().SetPrintfFormat("%.0f");
    format.SetTemplate("{value}");
}

} // namespace

// What the build functions hand to one another during OnCreate. It lives on that function's stack
// and owns nothing: the wrappers belong to values, the links to groupLinks and the label root to
// content. A feed stays null until BuildAllParametersRow has set it.
struct CMIDICCSettingsPane::SPageValues
{
    GUI::ILightWidget* labels = nullptr;
    IConstParamObject* messageChannel = nullptr;
    IConstParamObject* messageNumber = nullptr;
    CMultipleCaptureParamLink* learnExclusion = nullptr;
    // Null without a use-global value.
    CMultipleCaptureParamLink* global = nullptr;
    // The all-parameters feeds; the automation feed on the output page only.
    CMultipleCaptureParamLink* automationFeed = nullptr;
    CMultipleCaptureParamLink* midiFeed = nullptr;
    CMultipleCaptureParamLink* channelFeed = nullptr;
    CMultipleCaptureParamLink* curveFeed = nullptr;
};

// Builds no controls: that waits for OnCreate, which reads isOutput and sendMIDI. Both are not
// arguments here, so they have to be set before the window is created; a later change does not
// alter rows already built.
CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage& message,
                                         const CMIDICCPaneParams& parameters,
                                         Containers::IVector<IMIDICCSetting>& settings,
                                         DataModel::CSettingSwitchValue* useGlobal)
    : CWidgetEventsTarget(CScrollablePane::GetWidgetEventsTarget()), settings(settings),
      parameters(parameters), message(message), useGlobal(useGlobal),
      content(CreateSettingsPaneBackground(), 1)
{
    SetHorizontalLineStep(kCCPaneHorizontalLineStep);
    SetVerticalLineStep(kCCPaneVerticalLineStep);
}

// The pane lets go of content first, so it no longer refers to it while Clear empties it. Clear
// may already have run in OnDestroy; a second run finds empty lists and does no harm.
CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
    SetContent(nullptr, false);
    Clear();
}

// Counts the settings, which may be more than the rows on the page, because OnCreate stops at the
// shorter of the settings and parameters lists.
int CMIDICCSettingsPane::GetSettingCount() const
{
    return settings.GetCount();
}

// The lowest channel for the number boxes, the value descriptions and the learned channel. It has
// to agree with the range texts in BuildHeader, which are fixed strings: "(1-16)" for output and
// "(0-16)" for input.
int CMIDICCSettingsPane::GetChannelMin() const
{
    return isOutput ? kCCOutputChannelMin : kMIDIAnyChannel;
}

// Takes ownership of value and returns it, so that a parameter can be made and used in one
// expression. It lives until Clear, which frees this list last because links and controls point
// into it.
template<typename Value>
Value* CMIDICCSettingsPane::Keep(Value* value)
{
    values.emplace_back(value);
    return value;
}

// Like Keep, but for window widgets. They have their own list because Clear must delete them
// before the parameters they show, and because OnCreate makes them visible together.
template<typename Widget>
Widget* CMIDICCSettingsPane::KeepWidget(Widget* widget)
{
    widgets.emplace_back(widget);
    return widget;
}

// The link is held by a unique_ptr, so the returned pointer stays valid when the vector grows.
CMultipleCaptureParamLink* CMIDICCSettingsPane::MakeGroupLink()
{
    groupLinks.push_back(std::make_unique<CMultipleCaptureParamLink>());
    return groupLinks.back().get();
}

// Ties the enabled state of control to the use-global switch. The link is reversed: switch at 1
// writes 0 and disables the control, switch at 0 writes 1 and enables it. Without a use-global
// value the control is left alone. BuildSwitchRows must have set page.global before the first
// call.
void CMIDICCSettingsPane::FollowUseGlobal(SPageValues& page, GUI::IObject& control)
{
    if (page.global == nullptr)
        return;
    page.global->AddTarget(Keep(CreateEnabledStateParam(control)));
}

bool CMIDICCSettingsPane::OnCreate(const GUI::IWindowCreateEvent& event)
{
    CWidgetEventsTarget::OnCreate(event);
    // Drops what an earlier creation left behind, so that creating the window again does not
    // double the rows and links.
    Clear();
    // Kept hidden while the controls are made and placed; shown again as the last step.
    content.SetVisible(false);
    content.CreateInParent(this);
    SPageValues page;
    page.labels = content.GetRootLightWidget();

    // The last message's channel and controller number, for the Learn links.
    CParamInfo channelInfo(DataModel::Objects::kParamTypeInteger, GetChannelMin(),
                           kMIDIMaxChannel, GetChannelMin());
    // Reads the channel through the message's getter and is told of new messages by the changed
    // event. The Learn links of the rows share this one source.
    page.messageChannel = Keep(DataModel::CreateConstCaptureValueWrapper<CMessageValueWrapper>(
        &message, channelInfo, &IConstMIDICCMessage::GetChannel, &message.GetChangedEvent(),
        nullptr));
    CParamInfo numberInfo(DataModel::Objects::kParamTypeInteger, 0.0, kMIDIMaxNumber, 0.0);
    page.messageNumber = Keep(DataModel::CreateConstCaptureValueWrapper<CMessageValueWrapper>(
        &message, numberInfo, &IConstMIDICCMessage::GetNumber, &message.GetChangedEvent(),
        nullptr));

    // Wired without updating: only a user's change of one Learn switch moves the others.
    page.learnExclusion = MakeGroupLink();
    // Each row adds its Learn switch to this link as both source and target. The merge ignores
    // what the sources hold and yields 0, so switching Learn on in row 2 switches it off in row 5.
    // The options are set before the rows are attached, so that attaching them moves no switch.
    page.learnExclusion->SetMergeFunction(&MergeToZero);
    page.learnExclusion->SetTriggerOnModifyOnly(true);
    page.learnExclusion->SetForwardCapture(false);
    page.learnExclusion->SetEnabled(true);

    // The layout tree is a local: it serves to place the controls once and is gone when OnCreate
    // returns, so nothing here lays the page out again later.
    Layout::CGroupLayoutCell outer(0, 0, kCCPaneMargin, kCCPaneMargin, kCCPaneSpacing,
                                   Layout::kVertical);
    // Has to come before the table, since it makes the link that FollowUseGlobal attaches the
    // table's controls to.
    BuildSwitchRows(outer, page);

    auto* const table = new Layout::CTableLayoutCell(0, 0, 0, 0, kCCTableColumnSpacing,
                                                     kCCTableRowSpacing);
    outer.AddCell(table, CCLeftAligned(), 1);
    BuildHeader(*table);
    AddCCGapRow(*table);
    // Has to come before the parameter rows: it creates the feeds, and those rows use them without
    // a null check.
    BuildAllParametersRow(*table, page);
    AddCCGapRow(*table);
    // A row needs a setting and a parameter of the same index, so the shorter list decides: 10
    // settings and 8 parameters give 8 rows.
    const int rowCount = std::min(settings.GetCount(), static_cast<int>(parameters.size()));
    for (int i = 0; i < rowCount; ++i)
        BuildParameterRow(*table, page, i);

    // Placing the tree moves the controls to their positions; content then takes the tree's size
    // before the pane receives it as the area to scroll.
    outer.PlaceAt({0.0, 0.0});
    content.SetSize(outer.GetSize());
    SetContent(&content, false);
    ShowHorizontalScrollBar(true);
    ShowVerticalScrollBar(true);
    for (const std::unique_ptr<GUI::CWidget>& widget : widgets)
        widget->SetVisible(true);
    content.SetVisible(true);
    return true;
}

// Adds up to two rows above the table, both optional. The use-global row comes first because the
// send row already follows its switch.
void CMIDICCSettingsPane::BuildSwitchRows(Layout::CGroupLayoutCell& outer, SPageValues& page)
{
    if (useGlobal != nullptr)
    {
        IParamObject* const useGlobalParam = Keep(DataModel::CreateSettingSwitchWrapper(*useGlobal));
        page.global = MakeGroupLink();
        // Reversed, so that the switch being on disables the controls. Unlike the other group
        // links it is not restricted to modifications, because the controls also have to match a
        // switch that is already on when the page opens.
        page.global->SetReverse(true);
        page.global->SetEnabled(true);
        page.global->AddSource(useGlobalParam);

        auto* const row = new Layout::CGroupLayoutCell(0, 0, 0, 0, kCCPaneSpacing,
                                                       Layout::kHorizontal);
        // This box is not passed to FollowUseGlobal: it would disable itself when switched on, and
        // the user could not switch it off again.
        auto* const box =
            KeepWidget(new DataModel::GUIWidgets::CGUISysParamCheckBox(useGlobalParam));
        box->CreateInParent(&content);
        AddCCWidgetCell(*row, *box);
        GUI::ILightWidget* const label =
            CreateSettingsLabel("Use global setting", kSettingsLabelNormal);
        page.labels->AddChild(label, 1, nullptr);
        AddCCLightCell(*row, *label);
        outer.AddCell(row, CCLeftAligned(), 1);
    }
    // Offered on the input page, and there just when a send value was supplied; the output page
    // leaves the row out.
    if (sendMIDI != nullptr && !isOutput)
    {
        IParamObject* const sendParam = Keep(DataModel::CreateSettingSwitchWrapper(*sendMIDI));
        auto* const row = new Layout::CGroupLayoutCell(0, 0, 0, 0, kCCPaneSpacing,
                                                       Layout::kHorizontal);
        auto* const box = KeepWidget(new DataModel::GUIWidgets::CGUISysParamCheckBox(sendParam));
        box->CreateInParent(&content);
        FollowUseGlobal(page, *box);
        AddCCWidgetCell(*row, *box);
        GUI::ILightWidget* const label = CreateSettingsLabel(
            "Send MIDI events when parameters values change", kSettingsLabelNormal);
        page.labels->AddChild(label, 1, nullptr);
        AddCCLightCell(*row, *label);
        outer.AddCell(row, CCLeftAligned(), 1);
    }
}

void CMIDICCSettingsPane::BuildHeader(Layout::CTableLayoutCell& table)
{
    struct SHeader
    {
        const char* top;
        const char* bottom;
        bool isBottomBold;
    };
    const char* const channelRange = isOutput ? "(1-16)" : "(0-16)";
    // The order here fixes the columns, and BuildAllParametersRow and BuildParameterRow must add
    // their cells in the same order. The input page has 11 columns; the output page has 12, with
    // the automation switch as the third.
    std::vector<SHeader> headers = {{"Parameter Name", nullptr, true}, {nullptr, nullptr, true}};
    if (isOutput)
        headers.push_back({"Enable", "Autom.", true});
    headers.push_back({"Enable", "MIDI", true});
    headers.push_back({"Channel", channelRange, false});
    headers.push_back({"CC", "(0-127)", false});
    // These three blank headers stand over the Learn button and the two empty columns after it.
    headers.push_back({nullptr, nullptr, true});
    headers.push_back({nullptr, nullptr, true});
    headers.push_back({nullptr, nullptr, true});
    headers.push_back({"Control", "Response", true});
    headers.push_back({"Control", "Min", true});
    headers.push_back({"Control", "Max", true});

    GUI::ILightWidget& labels = *content.GetRootLightWidget();
    table.AddRow(Layout::CTableRowOptions());
    for (const SHeader& header : headers)
    {
        // The cell is added even when both lines are null, since it still has to hold the place of
        // its column.
        auto* const cell = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::kVertical);
        const char* const lines[] = {header.top, header.bottom};
        for (int line = 0; line < 2; ++line)
        {
            if (lines[line] == nullptr)
                continue;
            // The top line is bold; the bottom line follows its flag, so "(0-127)" is set in
            // normal type under a bold "CC".
            const bool isBold = line == 0 || header.isBottomBold;
            GUI::ILightWidget* const label = CreateSettingsLabel(
                lines[line], isBold ? kSettingsLabelBold : kSettingsLabelNormal);
            labels.AddChild(label, 1, nullptr);
            AddCCLightCell(*cell, *label);
        }
        table.AddCell(cell, CCLeftAligned(), 1);
    }
}

// Builds one control per column that can be set for the whole table and leaves its feed in page
// for the rows. The row ends after the curve list, two cells short of a parameter row, because min
// and max have no common control.
void CMIDICCSettingsPane::BuildAllParametersRow(Layout::CTableLayoutCell& table,
                                                SPageValues& page)
{
    table.AddRow(Layout::CTableRowOptions());
    GUI::ILightWidget* const title = CreateSettingsLabel("All Parameters ", kSettingsLabelBold);
    page.labels->AddChild(title, 1, nullptr);
    AddCCLightCell(table, *title, CCLeftAligned());
    AddCCEmptyCell(table);

    // A standalone parameter per column, feeding that column of every row once the user moves
    // it; wiring the rows writes nothing.
    const auto makeFeed = [this, &page](const CParamInfo& info, double value)
    {
        auto* const param = Keep(new CCaptureParam());
        param->GetWritableInfo().CopyFrom(&info);
        // Set before the parameter becomes a source of the feed, so the starting value does not
        // pass as a change to be copied into the rows.
        param->SetValue(value);
        CMultipleCaptureParamLink* const feed = MakeGroupLink();
        feed->SetTriggerOnModifyOnly(true);
        feed->SetEnabled(true);
        feed->AddSource(param);
        return std::make_pair(param, feed);
    };
    // Takes the field of page by reference because it is filled in here and read later by the
    // parameter rows.
    const auto addSwitch = [&](CMultipleCaptureParamLink*& feed)
    {
        // The switch starts at 0 whatever the rows hold, so it does not report their state; it
        // just passes on the user's next move.
        const auto [param, link] = makeFeed(DescribeCCSwitch(), 0.0);
        feed = link;
        auto* const box = KeepWidget(new DataModel::GUIWidgets::CGUISysParamCheckBox(param));
        box->CreateInParent(&content);
        FollowUseGlobal(page, *box);
        AddCCWidgetCell(table, *box);
    };
    // The same test guards the automation column in BuildHeader and BuildParameterRow. The three
    // have to change together, or the columns no longer line up.
    if (isOutput)
        addSwitch(page.automationFeed);
    addSwitch(page.midiFeed);

    const CParamInfo channelInfo(DataModel::Objects::kParamTypeInteger, GetChannelMin(),
                                 kMIDIMaxChannel, GetChannelMin());
    const auto [channelParam, channelFeed] = makeFeed(channelInfo, GetChannelMin());
    page.channelFeed = channelFeed;
    auto* const channelBox =
        KeepWidget(new DataModel::GUIWidgets::CGUISysParamTextEditBox(channelParam));
    channelBox->SetSize(kCCNumberBoxSize);
    FormatCCNumberBox(*channelBox);
    channelBox->CreateInParent(&content);
    FollowUseGlobal(page, *channelBox);
    AddCCWidgetCell(table, *channelBox);

    // CC, Learn and the two empty columns.
    for (int i = 0; i < 4; ++i)
        AddCCEmptyCell(table);

    // The range ends at kMIDICurveCount - 1 because the value is the position in the list, counted
    // from 0. For the same reason the names below are added in curve order.
    const CParamInfo curveInfo(DataModel::Objects::kParamTypeInteger, 0.0, kMIDICurveCount - 1,
                               kCCLinearCurve);
    const auto [curveParam, curveFeed] = makeFeed(curveInfo, kCCLinearCurve);
    page.curveFeed = curveFeed;
    auto* const curveList =
        KeepWidget(new DataModel::GUIWidgets::CGUISysParamDropDownList(curveParam, false));
    curveList->SetSize(kCCCurveListSize);
    curveList->CreateInParent(&content);
    curveList->ReserveItems(kMIDICurveCount, kCCCurveNameBytes);
    for (int curve = 0; curve < kMIDICurveCount; ++curve)
        curveList->AddItem(GetMIDICurveDisplayName(curve, isOutput));
    curveList->InvalidateAll();
    FollowUseGlobal(page, *curveList);
    AddCCWidgetCell(table, *curveList);
}

// Builds the row of one setting. A value's wrapper serves as the parameter of its control and,
// where the column has a feed, as a target of that feed, so typing and the all-parameters row
// write to the same place. index must be below the size of both lists.
void CMIDICCSettingsPane::BuildParameterRow(Layout::CTableLayoutCell& table, SPageValues& page,
                                            int index)
{
    IMIDICCSetting& setting = settings.GetAt(index);
    const DataModel::Objects::IConstParamInfo& paramInfo = parameters[index]->GetInfo();
    Core::IEventProvider* const changed = &setting.GetChangedEvent();
    // The wrappers of a row share the setting's changed event, so a value written by a feed or a
    // Learn link also reaches the control that shows it.
    const auto wrap = [&](EMIDICCValue value)
    {
        const CParamInfo info = DescribeMIDICCValue(value, paramInfo, GetChannelMin());
        return Keep(CreateMIDICCValueWrapper(setting, value, info, changed));
    };

    table.AddRow(Layout::CTableRowOptions());
    GUI::ILightWidget* const name =
        CreateSettingsLabel(paramInfo.GetName(), kSettingsLabelNormal);
    page.labels->AddChild(name, 1, nullptr);
    AddCCLightCell(table, *name, CCLeftAligned());
    AddCCEmptyCell(table);

    // feed must not be null. That holds because the automation feed, null on the input page, is
    // passed under the same isOutput test that creates it.
    const auto addSwitch = [&](EMIDICCValue value, CMultipleCaptureParamLink* feed)
    {
        IParamObject* const wrapper = wrap(value);
        feed->AddTarget(wrapper);
        auto* const box = KeepWidget(new DataModel::GUIWidgets::CGUISysParamCheckBox(wrapper));
        box->CreateInParent(&content);
        FollowUseGlobal(page, *box);
        AddCCWidgetCell(table, *box);
    };
    if (isOutput)
        addSwitch(EMIDICCValue::AutomationEnabled, page.automationFeed);
    addSwitch(EMIDICCValue::MIDIEnabled, page.midiFeed);

    const auto addNumberBox = [&](IParamObject* wrapper)
    {
        auto* const box =
            KeepWidget(new DataModel::GUIWidgets::CGUISysParamTextEditBox(wrapper));
        box->SetSize(kCCNumberBoxSize);
        FormatCCNumberBox(*box);
        box->CreateInParent(&content);
        FollowUseGlobal(page, *box);
        AddCCWidgetCell(table, *box);
    };
    // Held in a variable because three parties use it: the channel feed, the number box and the
    // Learn link.
    IParamObject* const channel = wrap(EMIDICCValue::Channel);
    page.channelFeed->AddTarget(channel);
    addNumberBox(channel);
    // The number gets no feed: the all-parameters row has an empty cell in this column.
    IParamObject* const number = wrap(EMIDICCValue::Number);
    addNumberBox(number);

    // Learn: while on, each new message's channel and number go into this row.
    auto* const learn = Keep(new CCaptureParam());
    const CParamInfo learnInfo = DescribeCCSwitch();
    // Learn is a state of the page, not of the setting: it sits in a standalone parameter and is
    // gone once the page is cleared.
    learn->GetWritableInfo().CopyFrom(&learnInfo);
    learn->SetValue(0.0);
    // Passes the Learn switch on to the enabled states of the two links made below, so both go on
    // and off together.
    CMultipleCaptureParamLink* const learnSwitch = MakeGroupLink();
    learnSwitch->SetTriggerOnModifyOnly(true);
    learnSwitch->SetEnabled(true);
    learnSwitch->AddSource(learn);
    // One link copies the channel, the other the number. With Learn on, a message on channel 5
    // with controller 74 puts 5 and 74 into this row.
    for (const auto& [source, target] : {std::pair{page.messageChannel, channel},
                                         std::pair{page.messageNumber, number}})
    {
        learnLinks.push_back(std::make_unique<CLearnLink>(source, target));
        // Turning Learn on copies nothing: only the next message does.
        learnLinks.back()->SetTriggerOnModifyOnly(true);
        // The enabled-state parameter refers to the link itself; the link is allocated on its own,
        // so growing learnLinks does not move it.
        learnSwitch->AddTarget(Keep(CreateEnabledStateParam(*learnLinks.back())));
    }
    page.learnExclusion->AddSource(learn);
    page.learnExclusion->AddTarget(learn);
    auto* const learnBox = KeepWidget(new DataModel::GUIWidgets::CGUISysParamCheckBox(learn));
    learnBox->SetPushLike(true);
    learnBox->SetText("Learn");
    learnBox->SetSize(kCCLearnSize);
    learnBox->CreateInParent(&content);
    FollowUseGlobal(page, *learnBox);
    AddCCWidgetCell(table, *learnBox);
    AddCCEmptyCell(table);
    AddCCEmptyCell(table);

    IParamObject* const curve = wrap(EMIDICCValue::Curve);
    page.curveFeed->AddTarget(curve);
    auto* const curveList =
        KeepWidget(new DataModel::GUIWidgets::CGUISysParamDropDownList(curve, false));
    curveList->SetSize(kCCCurveListSize);
    curveList->SetFont(nullptr);
    curveList->CreateInParent(&content);
    curveList->ReserveItems(kMIDICurveCount, kCCCurveNameBytes);
    for (int value = 0; value < kMIDICurveCount; ++value)
        curveList->AddItem(GetMIDICurveDisplayName(value, isOutput));
    curveList->InvalidateAll();
    FollowUseGlobal(page, *curveList);
    AddCCWidgetCell(table, *curveList);

    // Min and max in the parameter's own units and text.
    const char* const unit = paramInfo.GetUnit();
    // A null unit and an empty one both count as none; with the longer template the text would
    // otherwise end in a stray space.
    const bool hasUnit = unit != nullptr && *unit != '\0';
    for (const EMIDICCValue value : {EMIDICCValue::Min, EMIDICCValue::Max})
    {
        const bool isMin = value == EMIDICCValue::Min;
        // Described here instead of through wrap, because the name has to be changed before the
        // wrapper is made: "Cutoff" becomes "Min Cutoff" or "Max Cutoff".
        CParamInfo info = DescribeMIDICCValue(value, paramInfo, GetChannelMin());
        info.SetName((std::string(isMin ? "Min " : "Max ") + paramInfo.GetName()).c_str());
        IParamObject* const wrapper = Keep(CreateMIDICCValueWrapper(setting, value, info, changed));
        auto* const control =
            new DataModel::GUIWidgets::CGUIParamTextControl(wrapper, nullptr, true, false);
        control->GetTextViewer().GetConverter().SetTemplate(hasUnit ? "{text_value} {unit}"
                                                                    : "{text_value}");
        ApplySettingsFont(control->GetDrawer().GetTextDrawer(), kSettingsLabelNormal);
        const std::unique_ptr<GUI::ICursor> cursor(
            GUI::CreateSystemCursor(static_cast<int>(GUI::ECursorType::kSizeNS)));
        control->SetCursor(cursor.get());
        control->SetPixelRange(kCCRangePixelRange);
        control->SetSize(isMin ? kCCMinSize : kCCMaxSize);
        // This control is a light widget, so it joins the label tree and not the widgets list;
        // Clear removes it with the labels.
        page.labels->AddChild(control, 1, nullptr);
        FollowUseGlobal(page, *control);
        AddCCLightCell(table, *control);
    }
}

void CMIDICCSettingsPane::OnDestroy(const GUI::IEvent& event)
{
    // Runs before the event is passed on, so the links and controls are gone by the time the base
    // handles the destruction.
    Clear();
    CWidgetEventsTarget::OnDestroy(event);
}

// Takes the page down from its users to what they use; the order matters and the function can be
// called again on an empty page. Links go first, then the window widgets, then the light widgets,
// and the parameters last, since links and controls hold plain pointers to them.
void CMIDICCSettingsPane::Clear()
{
    // Links of both kinds are disconnected before one is deleted. The group links reach the Learn
    // links through their enabled-state parameters, so a change arriving midway could otherwise
    // touch a link already gone.
    for (const std::unique_ptr<CCaptureParamLink>& link : learnLinks)
        link->Disconnect();
    for (const std::unique_ptr<CMultipleCaptureParamLink>& link : groupLinks)
        link->Disconnect();
    learnLinks.clear();
    groupLinks.clear();
    widgets.clear();
    // Removes the labels and also the Min and Max controls, which still point to wrappers in
    // values.
    content.RemoveAllLightWidgets();
    values.clear();
}

} // namespace Mirren::Audio::Plugin
