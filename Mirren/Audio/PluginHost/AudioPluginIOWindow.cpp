// The audio I/O window: the parameters over the channel map, the content built when the window
// opens, the showing of the used channel rows, the filling of the channel lists and the modal run.
#include "Mirren/Audio/PluginHost/AudioPluginIOWindow.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamDropDownList.h"
#include "Mirren/DataModel/ValueWrapperForms.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/GUI/Widgets/DropDownList.h"
#include "Mirren/GUI/Widgets/PushButton.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/LayoutOptions.h"
#include "Mirren/System/AsyncCommand.h"
#include "Mirren/System/ThreadInvoker.h"

#include "Platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

using CIOCountWrapper = DataModel::TParamValueWrapper<DSP::CProcessorIOMap, int32_t>;
using CIOFlagWrapper = DataModel::TParamValueWrapper<DSP::CProcessorIOMap, bool>;

// Around the content and between its cells.
constexpr int32_t kIOWindowHMargin = 15;
constexpr int32_t kIOWindowVMargin = 10;
constexpr int32_t kIOWindowSpacing = 4;
// Shared by both count rows, so that their lists start at the same place.
constexpr int32_t kIOWindowLabelWidth = 120;
// What a closed native list or a button shows besides its text: the edges and the arrow.
constexpr int32_t kIOWindowControlChrome = 30;
constexpr int32_t kIOWindowControlHeight = 22;
constexpr int32_t kIOWindowButtonWidth = 80;
constexpr int32_t kIOWindowSpacerHeight = 8;

// The size of text in the labels' font.
Core::C2DSize MeasureIOWindowText(const char* text)
{
    // The probe label sizes itself to its text, so its size is the text's size; it is never shown.
    GUI::LightWidgets::CTextLightWidget probe(true, true);
    probe.GetText().SetValue(text);
    return probe.GetSize();
}

// format has to consume exactly one int. A result longer than 63 characters is cut short, still
// terminated.
std::string FormatIOWindowText(const char* format, int value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// "%d Inputs" filled with count, less its final letter for a count of 1.
std::string MakeIOCountItem(const char* format, int count)
{
    // A count of 1 turns "1 Inputs" into "1 Input", while 0 stays "0 Inputs". The format therefore
    // has to end in the plural letter.
    std::string text = FormatIOWindowText(format, count);
    if (count == 1 && !text.empty())
        text.pop_back();
    return text;
}

int32_t CountIOChannels(const DSP::IIOConfiguration* configuration, bool isInput)
{
    if (configuration == nullptr)
        return 0;
    return isInput ? configuration->GetInputsInfo().GetCount()
                   : configuration->GetOutputsInfo().GetCount();
}

// The largest configuration the processor supports, else the one in force.
int32_t CountLargestIOChannels(const Plugin::IAudioProcessor* processor, bool isInput)
{
    if (processor == nullptr)
        return 0;
    // Process info that is present decides even when it counts no channels; only a null one leads
    // to the configuration in force.
    const DSP::IProcessInfo* const info = processor->GetProcessInfo();
    if (info != nullptr)
        return CountIOChannels(info, isInput);
    return CountIOChannels(processor->GetIOConfiguration(), isInput);
}

// A transparent label of text, drawn from its left edge.
GUI::LightWidgets::CTextLightWidget* MakeIOWindowLabel(const char* text)
{
    auto* const label = new GUI::LightWidgets::CTextLightWidget(true, true);
    // The format is read, changed and set back as a whole, so its other fields keep their values.
    Graphics::CTextDrawer::TextFormat format = label->GetTextDrawer().GetTextFormat();
    format.hAlign = 0;
    label->GetTextDrawer().SetTextFormat(format);
    label->GetText().SetValue(text);
    return label;
}

Layout::CGroupLayoutCell* MakeIOWindowGroup(int32_t spacing, Layout::ELayoutType type)
{
    return new Layout::CGroupLayoutCell(0, 0, 0, 0, spacing, type);
}

} // namespace

// The selection command of one channel list.
class CAudioPluginIOWindow::CChannelSelection final : public Core::ICommand
{
public:
    // channel counts from 0 within its own direction, not across inputs and outputs. The window
    // owns this command, so the reference stays valid while the command exists.
    CChannelSelection(CAudioPluginIOWindow& window, bool isInput, int32_t channel)
        : window(window), isInput(isInput), channel(channel)
    {
    }
    void Execute() override { window.OnChannelSelected(isInput, channel); }

private:
    CAudioPluginIOWindow& window;
    const bool isInput;
    const int32_t channel;
};

// Builds the parameters, channel lists and buttons that live as long as the window object; the
// native window and its layout come later, in OnCreate. map is used without a null check once the
// window opens and has to outlive this object. A null processor gives maxima of 0 and so no
// channel lists. The maxima are taken once here and fix the number of lists for good.
CAudioPluginIOWindow::CAudioPluginIOWindow(DSP::CProcessorIOMap* map,
                                           Plugin::IAudioProcessor* processor,
                                           int32_t slotInputChannels, int32_t slotOutputChannels)
    : CWidgetEventsTarget(CWindow::GetWidgetEventsTarget()), map(map), processor(processor),
      slotInputChannels(std::max(slotInputChannels, 0)),
      slotOutputChannels(std::max(slotOutputChannels, 0)),
      maxInputs(CountLargestIOChannels(processor, true)),
      maxOutputs(CountLargestIOChannels(processor, false))
{
    auto inputs =
        std::make_unique<CIOCountWrapper>(map, &DSP::CProcessorIOMap::GetInputsCount,
                                          &DSP::CProcessorIOMap::SetInputsCount, nullptr, nullptr);
    inputs->GetWritableInfo().SetType(DataModel::Objects::kParamTypeInteger);
    // -1 stands for an automatic count. With maxInputs 2 the values run -1, 0, 1, 2, matching one
    // for one the items that BuildContent puts into the count list.
    inputs->GetWritableInfo().SetMin(-1.0);
    inputs->GetWritableInfo().SetMax(static_cast<double>(maxInputs));
    inputs->GetWritableInfo().SetDefault(-1.0);
    auto outputs =
        std::make_unique<CIOCountWrapper>(map, &DSP::CProcessorIOMap::GetOutputsCount,
                                          &DSP::CProcessorIOMap::SetOutputsCount, nullptr, nullptr);
    outputs->GetWritableInfo().SetType(DataModel::Objects::kParamTypeInteger);
    outputs->GetWritableInfo().SetMin(-1.0);
    outputs->GetWritableInfo().SetMax(static_cast<double>(maxOutputs));
    outputs->GetWritableInfo().SetDefault(-1.0);
    auto mute = std::make_unique<CIOFlagWrapper>(map, &DSP::CProcessorIOMap::IsMuteUnusedChannels,
                                                 &DSP::CProcessorIOMap::SetMuteUnusedChannels,
                                                 nullptr, nullptr);
    mute->GetWritableInfo().SetType(DataModel::Objects::kParamTypeBoolean);
    mute->GetWritableInfo().SetMin(0.0);
    mute->GetWritableInfo().SetMax(1.0);
    mute->GetWritableInfo().SetDefault(0.0);
    inputsCountParam = std::move(inputs);
    outputsCountParam = std::move(outputs);
    muteParam = std::move(mute);

    // One command serves both counts, as a change of either refreshes both sections. Until the
    // content is built OnCountChanged returns at once.
    countChanged = std::make_unique<Core::TCommand<CAudioPluginIOWindow>>(
        this, &CAudioPluginIOWindow::OnCountChanged);
    inputsCountParam->GetValueChangedEvent().AddListener(*countChanged);
    outputsCountParam->GetValueChangedEvent().AddListener(*countChanged);

    // One run covers both directions, inputs first. With 2 inputs and 2 outputs, channels 0 and 1
    // are inputs 0 and 1, and channels 2 and 3 are outputs 0 and 1. The destructor relies on this
    // order to pair commands with lists.
    for (int32_t channel = 0; channel < maxInputs + maxOutputs; ++channel)
    {
        const bool isInput = channel < maxInputs;
        auto list = std::make_unique<GUI::Widgets::CDropDownList>();
        selectionCommands.push_back(std::make_unique<CChannelSelection>(
            *this, isInput, isInput ? channel : channel - maxInputs));
        // The listener is the command just pushed. It is held by pointer, so its address survives
        // later growth of the vector.
        list->GetSelectionChangedEvent().AddListener(*selectionCommands.back());
        (isInput ? inputLists : outputLists).push_back(std::move(list));
    }

    okButton = std::make_unique<GUI::Widgets::CButton>();
    cancelButton = std::make_unique<GUI::Widgets::CButton>();
    GetDefaultButtonManager().RegisterButton(okButton.get());
    GetDefaultButtonManager().RegisterButton(cancelButton.get());
    // The answer, true for OK and false for Cancel, is bound into the command here. A click runs
    // PostOk or PostCancel, which posts the matching command to the thread invoker, and that runs
    // End.
    okCommand = System::TAsyncCommand<CAudioPluginIOWindow, bool>::Create(
        this, true, &CAudioPluginIOWindow::End);
    cancelCommand = System::TAsyncCommand<CAudioPluginIOWindow, bool>::Create(
        this, false, &CAudioPluginIOWindow::End);
    okClicked =
        std::make_unique<Core::TCommand<CAudioPluginIOWindow>>(this, &CAudioPluginIOWindow::PostOk);
    cancelClicked = std::make_unique<Core::TCommand<CAudioPluginIOWindow>>(
        this, &CAudioPluginIOWindow::PostCancel);
    okButton->GetClickedEvent().AddListener(*okClicked);
    cancelButton->GetClickedEvent().AddListener(*cancelClicked);
}

// Takes the native window down first, then the layout, then the listeners, since the commands and
// the controls they listen to are all members that die after this body.
CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
    // The content goes with the native window, while the controls are still whole.
    if (IsCreated())
        Destroy();
    // Needed when the native window was never created or is already gone; after a Destroy that
    // cleared the content it finds nothing left to do.
    ClearContent();
    okButton->GetClickedEvent().RemoveListener(*okClicked);
    cancelButton->GetClickedEvent().RemoveListener(*cancelClicked);
    for (size_t index = 0; index < selectionCommands.size(); ++index)
    {
        // Undoes the constructor's numbering: with maxInputs 2, index 3 is outputLists[1].
        const bool isInput = static_cast<int32_t>(index) < maxInputs;
        GUI::Widgets::CDropDownList& list =
            isInput ? *inputLists[index] : *outputLists[index - static_cast<size_t>(maxInputs)];
        list.GetSelectionChangedEvent().RemoveListener(*selectionCommands[index]);
    }
    inputsCountParam->GetValueChangedEvent().RemoveListener(*countChanged);
    outputsCountParam->GetValueChangedEvent().RemoveListener(*countChanged);
}

// Returns true only when End ran with true. The result starts as false, so a window that closes
// without End counts as cancelled, as does one that could not be created.
bool CAudioPluginIOWindow::RunModal(GUI::IObject* owner)
{
    result = false;
    const bool isCreated =
        Create(owner != nullptr ? owner->GetOwnerWindowHandle() : Platform::kNoWindow);
    if (!isCreated)
        return false;
    // Centred before it is made visible, so it does not jump on screen.
    GUI::CenterWindow(*this);
    SetVisible(true);
    BringToFront();
    CWindowBase::RunModal(true);
    return result;
}

bool CAudioPluginIOWindow::Create(Platform::WindowHandle owner)
{
    return CreateNativeWindow(owner, GUI::GetDialogWindowKind(0));
}

// The base class handles the event before the content is added. Without a content widget the
// window still opens, but empty, and the count and selection handlers have no layout to work on.
bool CAudioPluginIOWindow::OnCreate(const GUI::IWindowCreateEvent& event)
{
    CWidgetEventsTarget::OnCreate(event);
    if (GUI::IWidget* const root = GetContentWidget())
        BuildContent(*root);
    return true;
}

// Drops just what BuildContent made. The channel lists, buttons and parameters are members and
// stay, so a later RunModal can build the content anew around them.
void CAudioPluginIOWindow::OnDestroy(const GUI::IEvent& event)
{
    CWidgetEventsTarget::OnDestroy(event);
    ClearContent();
}

// Puts a label and widget side by side. The label's host is kept in contentWidgets, because the
// cell has only a plain pointer to it; widget stays with the caller and has to outlive the row. A
// widgetWeight of 0 leaves the widget at its own size, as for the count lists, while the channel
// lists pass 1 to share in the spare width.
Layout::ILayoutCell* CAudioPluginIOWindow::MakeRow(const char* text, int32_t labelWidth,
                                                   GUI::IWidget& widget, float widgetWeight)
{
    Layout::CGroupLayoutCell* const row = MakeIOWindowGroup(kIOWindowSpacing, Layout::kHorizontal);
    auto host = std::make_unique<GUI::CLightWidgetAdapter>(MakeIOWindowLabel(text), 1);
    host->CreateInParent(GetContentWidget());
    auto* const labelCell = new GUI::CWidgetLayoutCell(host.get(), 0, 0, 0, Layout::kHorizontal);
    // The same minimum width on each label of a section lines the lists up in one column.
    labelCell->SetMinSize({labelWidth, -1});
    Layout::CLayoutOptions centred;
    centred.SetVAlign(Core::Align::kVCenter);
    row->AddCell(labelCell, centred, 1);
    // Moving the unique_ptr does not move the host, so the pointer in labelCell stays good.
    contentWidgets.push_back(std::move(host));
    Layout::CLayoutOptions widgetOptions;
    widgetOptions.SetVAlign(Core::Align::kVCenter);
    if (widgetWeight > 0.0F)
        widgetOptions.SetFlex(widgetWeight);
    row->AddCell(new GUI::CWidgetLayoutCell(&widget, 0, 0, 0, Layout::kHorizontal), widgetOptions,
                 1);
    return row;
}

// Creates the controls inside root and the cell tree that places them, top to bottom: count lists,
// channel sections, mute box, buttons. Rows are made for the largest counts at once, so that a
// later count change only shows or hides them. What exists just for this layout goes into
// contentWidgets; the member lists and buttons are merely referred to.
void CAudioPluginIOWindow::BuildContent(GUI::IWidget& root)
{
    rootCell = std::make_unique<GUI::CWidgetLayoutCell>(&root, kIOWindowHMargin, kIOWindowVMargin,
                                                        kIOWindowSpacing, Layout::kVertical);
    rootCell->SetAutoSize(true);
    rootCell->SetPlacesWidget(false);
    // The root cell's width holds the window's frame as well as the content, which an alignment
    // or a fraction across it would reach into: the content is a column of its own, at the left
    // margin, as wide as its widest line.
    Layout::CGroupLayoutCell* const content =
        MakeIOWindowGroup(kIOWindowSpacing, Layout::kVertical);
    Layout::CLayoutOptions contentOptions;
    contentOptions.SetHAlign(Core::Align::kLeft);
    rootCell->AddCell(content, contentOptions, 1);

    // The two count lists.
    const int32_t countWidth = std::max(MeasureIOWindowText("XXXXXXX Inputs").width,
                                        MeasureIOWindowText("XXXXXXX Outputs").width) +
                               kIOWindowControlChrome;
    for (const bool isInput : {true, false})
    {
        ParamObject& param = isInput ? *inputsCountParam : *outputsCountParam;
        const int32_t largest = isInput ? maxInputs : maxOutputs;
        // The count in force, used only for the text of the automatic item; 0 without a processor.
        const int32_t current =
            processor == nullptr ? 0 : CountIOChannels(processor->GetIOConfiguration(), isInput);
        auto list =
            std::make_unique<DataModel::GUIWidgets::CGUISysParamDropDownList>(&param, false);
        list->SetSize({countWidth, kIOWindowControlHeight});
        list->CreateInParent(&root);
        const int32_t count = isInput ? map->GetInputsCount() : map->GetOutputsCount();
        // The first item stands for -1. The number beside it appears only if automatic is the
        // setting when the window opens, and the text is not refreshed while the window stays
        // open.
        list->AddItem(count == -1 ? FormatIOWindowText("Automatic (%d)", current).c_str()
                                  : "Automatic");
        // Item index is value plus 1, as item 0 is taken. With largest 2 the items are
        // "Automatic", "0 Inputs", "1 Input", "2 Inputs". The loop has to include largest to match
        // the parameter's maximum.
        for (int32_t value = 0; value <= largest; ++value)
            list->AddItem(MakeIOCountItem(isInput ? "%d Inputs" : "%d Outputs", value).c_str());
        list->InvalidateAll();
        content->AddCell(
            MakeRow(isInput ? "Audio Inputs:" : "Audio Outputs:", kIOWindowLabelWidth, *list, 0.0F),
            Layout::CLayoutOptions(), 1);
        contentWidgets.push_back(std::move(list));
    }
    // An empty cell that only adds height between the sections.
    content->AddCell(
        new Layout::CGroupLayoutCell(0, kIOWindowSpacerHeight, 0, 0, 0, Layout::kVertical),
        Layout::CLayoutOptions(), 1);

    // The channel sections.
    const int32_t rowLabelWidth = MeasureIOWindowText("XXXXXXXX.").width;
    // Measured from a sample longer than the usual items, so the width does not depend on which
    // channels are listed.
    const int32_t channelWidth =
        MeasureIOWindowText("Channel XXXXX").width + kIOWindowControlChrome;
    Layout::CLayoutOptions fullWidth;
    fullWidth.SetWidthFraction(1.0F);
    for (const bool isInput : {true, false})
    {
        Layout::CGroupLayoutCell* const group =
            MakeIOWindowGroup(kIOWindowSpacing, Layout::kVertical);
        auto title = std::make_unique<GUI::CLightWidgetAdapter>(
            MakeIOWindowLabel(isInput ? "Input Channels" : "Output Channels"), 1);
        title->CreateInParent(&root);
        auto* const titleCell =
            new GUI::CWidgetLayoutCell(title.get(), 0, 0, 0, Layout::kHorizontal);
        Layout::CLayoutOptions left;
        left.SetHAlign(Core::Align::kLeft);
        group->AddCell(titleCell, left, 1);
        (isInput ? inputTitle : outputTitle) = titleCell;
        contentWidgets.push_back(std::move(title));
        auto& lists = isInput ? inputLists : outputLists;
        auto& rows = isInput ? inputRows : outputRows;
        // Row n belongs to lists[n], and the visibility and selection code depends on that shared
        // index.
        for (size_t channel = 0; channel < lists.size(); ++channel)
        {
            GUI::Widgets::CDropDownList& list = *lists[channel];
            list.SetSize({channelWidth, kIOWindowControlHeight});
            list.CreateInParent(&root);
            // Channels count from 0 in the map but from 1 on screen: channel 0 is labelled "01.".
            Layout::ILayoutCell* const row =
                MakeRow(FormatIOWindowText("%02d.", static_cast<int>(channel) + 1).c_str(),
                        rowLabelWidth, list, 1.0F);
            group->AddCell(row, fullWidth, 1);
            rows.push_back(row);
        }
        content->AddCell(group, fullWidth, 1);
    }

    auto mute = std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(muteParam.get());
    constexpr const char* kMuteText = "Mute unused channels";
    mute->SetText(kMuteText);
    mute->SetSize(
        {MeasureIOWindowText(kMuteText).width + kIOWindowControlChrome, kIOWindowControlHeight});
    mute->CreateInParent(&root);
    mute->InvalidateAll();
    Layout::CLayoutOptions left;
    left.SetHAlign(Core::Align::kLeft);
    // The cell takes the raw pointer before the box moves into contentWidgets, after which mute is
    // empty.
    content->AddCell(new GUI::CWidgetLayoutCell(mute.get(), 0, 0, 0, Layout::kHorizontal), left, 1);
    contentWidgets.push_back(std::move(mute));
    content->AddCell(
        new Layout::CGroupLayoutCell(0, kIOWindowSpacerHeight, 0, 0, 0, Layout::kVertical),
        Layout::CLayoutOptions(), 1);

    Layout::CGroupLayoutCell* const buttons =
        MakeIOWindowGroup(kIOWindowSpacing, Layout::kHorizontal);
    for (GUI::Widgets::CButton* button : {okButton.get(), cancelButton.get()})
    {
        button->SetSize({kIOWindowButtonWidth, kIOWindowControlHeight});
        button->CreateInParent(&root);
        button->SetText(button == okButton.get() ? "Ok" : "Cancel");
        buttons->AddCell(new GUI::CWidgetLayoutCell(button, 0, 0, 0, Layout::kHorizontal),
                         Layout::CLayoutOptions(), 1);
    }
    GetDefaultButtonManager().SetDefaultButton(okButton.get());
    Layout::CLayoutOptions right;
    right.SetHAlign(Core::Align::kRight);
    content->AddCell(buttons, right, 1);

    // The first pass sets which rows show, fills the channel lists and places the cells; without
    // it the lists would open empty.
    OnCountChanged();
}

void CAudioPluginIOWindow::OnCountChanged()
{
    // No root cell means no content, either because the window has not opened yet or because it
    // has been closed.
    if (rootCell == nullptr)
        return;
    ShowChannelRows();
    FillChannelLists();
    // Placed last, so that the layout works with the rows just shown or hidden.
    rootCell->PlaceAt({0.0, 0.0});
}

// Shows a section's title and its first rows according to the map's count. An automatic count is
// -1, which hides the section altogether, as does 0; a count of 2 shows rows 0 and 1.
void CAudioPluginIOWindow::ShowChannelRows()
{
    const int32_t inputs = map->GetInputsCount();
    const int32_t outputs = map->GetOutputsCount();
    if (inputTitle != nullptr)
        inputTitle->SetDisplayed(inputs > 0);
    if (outputTitle != nullptr)
        outputTitle->SetDisplayed(outputs > 0);
    // The cast to a signed type matters: compared as unsigned, a count of -1 would become a huge
    // number and every row would show.
    for (size_t row = 0; row < inputRows.size(); ++row)
        inputRows[row]->SetDisplayed(static_cast<int32_t>(row) < inputs);
    for (size_t row = 0; row < outputRows.size(); ++row)
        outputRows[row]->SetDisplayed(static_cast<int32_t>(row) < outputs);
}

void CAudioPluginIOWindow::FillChannelLists()
{
    // Clearing and selecting below can raise the selection event, whose handler would write
    // half-filled lists back into the map. Any early exit added to the loops has to reset the
    // flag.
    isRefreshing = true;
    for (const bool isInput : {true, false})
    {
        auto& lists = isInput ? inputLists : outputLists;
        const int32_t slotChannels = isInput ? slotInputChannels : slotOutputChannels;
        for (size_t channel = 0; channel < lists.size(); ++channel)
        {
            GUI::Widgets::CDropDownList& list = *lists[channel];
            list.ClearItems();
            list.AddItem("None");
            for (int32_t slotChannel = 1; slotChannel <= slotChannels; ++slotChannel)
                list.AddItem(FormatIOWindowText("Channel %d", slotChannel).c_str());
            const int32_t mapped = isInput ? map->GetInputMap(static_cast<int32_t>(channel))
                                           : map->GetOutputMap(static_cast<int32_t>(channel));
            // Item 0 is "None", so a mapping of -1 gives item 0, and slot channel 2 gives item 3,
            // "Channel 3".
            const int32_t item = mapped + 1;
            // A mapping beyond the slot's channels is shown as "None", but the map itself keeps
            // its value because the handler is off.
            list.SetSelectedIndex(item >= 0 && item < list.GetItemCount() ? item : 0);
        }
    }
    isRefreshing = false;
}

// Writes a user's choice into the map, reversing the shift of FillChannelLists: item 0 gives -1
// and item 3 gives slot channel 2. The map changes at once, not on OK, and this class keeps no
// copy to put back on Cancel.
void CAudioPluginIOWindow::OnChannelSelected(bool isInput, int32_t channel)
{
    if (isRefreshing)
        return;
    auto& lists = isInput ? inputLists : outputLists;
    const int32_t slotChannel = lists[static_cast<size_t>(channel)]->GetSelectedIndex() - 1;
    if (isInput)
        map->SetInputMap(channel, slotChannel);
    else
        map->SetOutputMap(channel, slotChannel);
}

// End destroys the window that holds the clicked button, so it is posted instead of being called
// from inside the button's own event.
void CAudioPluginIOWindow::PostOk()
{
    static_cast<void>(GetThreadInvoker().Post(okCommand.get(), false));
}

void CAudioPluginIOWindow::PostCancel()
{
    static_cast<void>(GetThreadInvoker().Post(cancelCommand.get(), false));
}

// The result is stored before the window goes, since RunModal reads it once the modal run is over.
// The check avoids a second Destroy if the window has already closed.
void CAudioPluginIOWindow::End(bool isConfirmed)
{
    result = isConfirmed;
    if (IsCreated())
        Destroy();
}

void CAudioPluginIOWindow::ClearContent()
{
    // The cells go before the widgets they point to. The titles and rows are plain pointers to
    // cells of that tree, so they are dropped with it, and contentWidgets is emptied last. Running
    // this twice does no harm.
    rootCell.reset();
    inputTitle = nullptr;
    outputTitle = nullptr;
    inputRows.clear();
    outputRows.clear();
    contentWidgets.clear();
}

} // namespace Mirren::Audio::PluginHost
