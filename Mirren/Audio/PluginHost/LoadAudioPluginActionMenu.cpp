// The slot menu: built anew from the slot's state on every run of the load action, tracked at the
// mouse position under the GUI lock, and destroyed.
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"

#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/DSP/AudioProcessingOptions.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/SlotMIDIRouting.h"
#include "Mirren/Audio/PluginHost/SlotMenuPager.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Dialogs/ColorDialog.h"
#include "Mirren/GUI/Dialogs/ColorDialogCallback.h"
#include "Mirren/GUI/Menu.h"
#include "Mirren/GUI/Widget.h"

#include "Platform/Cursor.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

// Long lists are cut: the rest of the parameters is reached through learn mode.
constexpr int kMaxListItems = 8000;
// A list of up to 20 entries stays flat and a longer one is split into pages: both callers below
// pass the pager 0 for 20 entries and 20 for 21.
constexpr int kListPageSize = 20;

// Lets a menu item run a closure. The closures made here capture this, a preset pointer or plain
// values, so a command must not run after the action or the preset it points to is gone.
class CMenuCommand final : public Core::ICommand
{
public:
    explicit CMenuCommand(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

// Appends an item named text that runs run; greyed unless enabled, ticked when ticked. The
// item's position, -1 when refused.
int AddCommandItem(GUI::IMenu& menu, const char* text, std::function<void()> run,
                   bool enabled = true, bool ticked = false)
{
    auto* const action = new DataModel::Objects::CAction(new CMenuCommand(std::move(run)), true);
    action->GetWritableInfo().SetName(text);
    const int position = menu.AddItem(action, true, nullptr);
    // A refused item has no position to address, so the state calls below are skipped and any
    // negative result becomes -1, the one value callers need to test.
    if (position < 0)
        return -1;
    if (!enabled)
        (void)menu.EnableItem(position, false);
    if (ticked)
        (void)menu.SetItemState(position, true);
    return position;
}

// Appends subMenu (owned by menu from now on); its position.
int AddOwnedSubMenu(GUI::IMenu& menu, std::unique_ptr<GUI::CMenu> subMenu, bool enabled = true,
                    bool ticked = false)
{
    // release() empties the caller's pointer, leaving a single owner. Submenus are therefore
    // filled completely before they are passed in; nothing can be added through the moved pointer
    // afterwards.
    const int position = menu.AddSubMenu(subMenu.release(), true);
    if (position < 0)
        return -1;
    if (!enabled)
        (void)menu.EnableItem(position, false);
    if (ticked)
        (void)menu.SetItemState(position, true);
    return position;
}

// A colour parameter (0 to 1) as a byte: clamped, rounded half up.
uint8_t ToColorByte(double value)
{
    // Clamping comes before the added half, so that 1.0 gives 255.5 and truncates to 255 instead
    // of overflowing the byte. 0.5 gives 127.5, then 128.0, hence 128; a negative value ends at 0.
    return static_cast<uint8_t>(std::clamp(value * 255.0, 0.0, 255.0) + 0.5);
}

// Writes each colour the dialog reports into the three parameters.
class CSlotColorCallback final : public GUI::Dialogs::IColorDialogCallback
{
public:
    // Keeps a reference to the caller's array of three pointers, not a copy, so the array must
    // outlive the callback. OnColor dereferences the pointers unchecked; SelectSlotColor tests
    // them for null first.
    explicit CSlotColorCallback(HostedParameter* const (&colors)[3]) : colors(colors) {}
    void OnColor(const Core::CColor& color) override
    {
        constexpr float kByteScale = 1.0F / 255.0F;
        const uint8_t bytes[3] = {color.red, color.green, color.blue};
        // Byte 128 becomes about 0.50196, which ToColorByte turns back into 128: the float error
        // is far smaller than half a byte step, so a colour survives the round trip unchanged.
        for (int i = 0; i < 3; ++i)
            colors[i]->SetValue(static_cast<double>(static_cast<float>(bytes[i]) * kByteScale));
    }

private:
    HostedParameter* const (&colors)[3];
};

// The format must contain exactly one conversion, and it must take a double. "2x (%.0f Hz)" with
// 88200.0 gives "2x (88200 Hz)"; text beyond 63 characters is cut by snprintf.
std::string FormatRate(const char* format, double rate)
{
    char text[64];
    (void)std::snprintf(text, sizeof(text), format, rate);
    return text;
}

} // namespace

void CLoadAudioPluginAction::Execute()
{
    ShowSlotMenu();
}

// Builds, tracks and drops the menu in one call. Without a widget there is nothing to track it on,
// but the menu is still built and the folder menu still ended.
void CLoadAudioPluginAction::ShowSlotMenu()
{
    // BuildSlotMenu dereferences both without testing them again, so this check has to stay ahead
    // of it.
    if (slotProperty == nullptr || sampleRate == nullptr)
        return;
    GUI::CPopupMenu menu;
    BuildSlotMenu(menu);
    if (widget != nullptr)
    {
        Platform::CPoint cursor{};
        (void)Platform::GetCursorPos(cursor);
        // Stored before tracking because RenameSlot, reached from one of the items, places its box
        // at menuPoint.
        menuPoint = Core::C2DPoint{cursor.x, cursor.y};
        if (guiLock != nullptr)
            guiLock->Lock();
        (void)menu.Track(*widget, menuPoint);
        if (guiLock != nullptr)
            guiLock->Unlock();
    }
    // Counterpart of AddFolderMenu in BuildSlotMenu. It runs with or without tracking, and while
    // the local menu still exists.
    EndFolderMenu();
}

void CLoadAudioPluginAction::BuildSlotMenu(GUI::IMenu& menu)
{
    // Having a value and being loaded are separate states: a slot can hold a value whose plug-in
    // is not loaded. Such a slot gets "More Info", possibly "Relocate...", and a greyed "Bypass".
    const bool hasValue = HasPluginValue();
    const bool loaded = IsLoaded();
    Plugin::IAudioProcessor* const processor = GetProcessor();
    // Used while the menu is being built and captured by none of the commands, which go through
    // this instead, since a command may replace the slot's value.
    const DataModel::Objects::IDynamicPropertyValue& value = slotProperty->GetValue();

    // Editor, relocation, bypass.
    int bypassItem = -1;
    if (hasValue)
    {
        const char* const editorText =
            loaded ? (editorControl.IsEditorShown() ? "Hide Editor" : "Show Editor") : "More Info";
        // Without a plug-in the toggle opens nothing and writes 0 to the show-editor
        // parameter, so that a restored "shown" state no longer lights the editor button; the
        // box then explains why nothing opened.
        AddCommandItem(menu, editorText,
                       [this]
                       {
                           editorControl.ToggleEditor();
                           ShowLoadError();
                       });
        // GetInterface serves as a type test here: the class id the value answers to decides which
        // relocation is offered.
        if (!loaded && value.GetInterface(kVSTSlotValueClassId) != nullptr)
            AddCommandItem(menu, "Relocate...", [this] { RelocateVSTPlugin(); });
        if (!loaded && value.GetInterface(kVST3SlotValueClassId) != nullptr)
            AddCommandItem(menu, "Relocate...", [this] { RelocateVST3Plugin(); });
        // The position is kept for the tick set near the end of this method. It stays -1 when the
        // slot has no value or the menu refuses the item.
        bypassItem = AddCommandItem(
            menu, "Bypass", [this] { ToggleProcessorBypass(); }, loaded);
    }

    // Presets.
    Containers::IVector<Plugin::IPreset>* const presets =
        loaded ? plugin->GetFactoryPresets() : nullptr;
    if (loaded && hasValue)
    {
        auto presetsMenu = std::make_unique<GUI::CMenu>("Presets");
        // A missing preset list counts as empty, so the loop below never touches a null pointer.
        const int count = presets != nullptr ? std::min(presets->GetCount(), kMaxListItems) : 0;
        bool hasFileItem = false;
        if (plugin->GetPresetFileLoader() != nullptr)
            hasFileItem =
                AddCommandItem(*presetsMenu, "Load Preset...", [this] { LoadPresetFile(); }) >= 0;
        // AddCommandItem must stand to the left of the ||. With hasFileItem first, a successful
        // "Load Preset..." would short-circuit the expression and the save item would never be
        // added.
        if (plugin->GetPresetFileSaver() != nullptr)
            hasFileItem = AddCommandItem(*presetsMenu, "Save Preset As...",
                                         [this] { SavePresetFile(); }) >= 0 ||
                          hasFileItem;
        // Drawn only between two groups that both have entries, so the submenu neither starts nor
        // ends with a separator.
        if (hasFileItem && count > 0)
            presetsMenu->AddSeparator();
        // The pager works on the menu that presetsMenu owns, so all paging has to be finished
        // before the pointer is moved away below.
        CSlotMenuPager pager(*presetsMenu, count > kListPageSize ? kListPageSize : 0);
        for (int i = 0; i < count; ++i)
        {
            Plugin::IPreset* const preset = &presets->GetAt(i);
            // Read once: a hosted preset's name may last only until its next reading.
            const char* const read = preset->GetName();
            const std::string name = read != nullptr ? read : "";
            // The command holds the bare preset pointer taken from the plug-in's list, so the
            // plug-in must still be loaded when the item runs.
            AddCommandItem(pager.NextMenu(name.c_str()), name.c_str(),
                           [preset] { (void)preset->Load(); });
        }
        // Greyed when there is neither a preset nor a file item to choose.
        AddOwnedSubMenu(menu, std::move(presetsMenu), count > 0 || hasFileItem);
    }

    // Clipboard, loading. An empty slot has nothing to cut or copy, and no editor to centre.
    if (hasValue)
        AddCommandItem(menu, "Cut", [this] { CutSlot(); });
    if (hasValue && settings.isCopyPasteEnabled)
        AddCommandItem(menu, "Copy", [this] { CopySlot(); });
    if (HasLoadSaveObjects())
        AddCommandItem(menu, "Save As...", [this] { SaveSlotAs(); });
    if (loaded && showEditorParam != nullptr)
        AddCommandItem(menu, "Center Editor", [this] { editorControl.CenterEditor(); });
    if (hasValue)
        menu.AddSeparator();
    // Needs the matching EndFolderMenu, which ShowSlotMenu calls after tracking.
    AddFolderMenu(menu);
    AddCommandItem(menu, "Load VST...", [this] { LoadVSTPlugin(); });
    AddCommandItem(menu, "Load VST3...", [this] { LoadVST3Plugin(); });
    if (settings.isCopyPasteEnabled)
    {
        // Asked once, so that both paste items agree. "Paste with Map" additionally needs a
        // parameter map on the clipboard and is left out altogether when there is no mapping
        // property.
        const bool hasSlot = HasClipboardSlot();
        AddCommandItem(
            menu, "Paste", [this] { PasteSlot(); }, hasSlot);
        if (mappingProperty != nullptr)
            AddCommandItem(
                menu, "Paste with Map", [this] { PasteSlotWithMap(); },
                hasSlot && HasClipboardParamsMap());
    }
    if (hasValue)
        AddCommandItem(menu, "Remove Plug-in", [this] { RemovePlugin(); });
    menu.AddSeparator();

    // Parameter mapping.
    Plugin::IAudioProcessor::Parameters* const parameters =
        processor != nullptr ? processor->GetParameters() : nullptr;
    // A slot index of -1 means the slot has no index that mapping entries could refer to, so no
    // assignments can be shown or made. A null parameter list is allowed and yields a greyed
    // submenu.
    if (loaded && mappingProperty != nullptr && settings.slotIndex != -1 && hasValue)
        AddParamsMapMenu(menu, parameters);

    AddMIDIMenus(menu);

    // Options.
    AddCommandItem(menu, "Audio I/O...", [this] { EditIOMap(); });
    if (const CAudioPluginPropertyValue* const slotValue = GetSlotValue())
    {
        auto oversampling = std::make_unique<GUI::CMenu>("Oversampling");
        const double rate = sampleRate->GetValue();
        const double ratio = slotValue->GetOversamplingRatio();
        const int32_t quality = slotValue->GetOversamplingQuality();
        // Each text is a format for FormatRate, filled with the base rate times the factor: at
        // 48000 Hz the 4x entry reads "4x (192000 Hz)".
        const std::pair<const char*, double> ratios[] = {{"None (%.0f Hz)", 1.0},
                                                         {"2x (%.0f Hz)", 2.0},
                                                         {"4x (%.0f Hz)", 4.0},
                                                         {"8x (%.0f Hz)", 8.0},
                                                         {"16x (%.0f Hz)", 16.0}};
        // Compares the number of entries, not their values: a change to a ratio in one list has to
        // be carried over to the other by hand.
        static_assert(std::size(ratios) == std::size(
                                               CAudioPluginPropertyValue::kOfferedOversamplingRatios),
                      "the menu offers the ratios a stored value is held to");
        // The exact comparison of doubles works because these powers of two are represented
        // exactly. A ratio outside the list leaves all five entries unticked. The factor is
        // captured by value, as the array is gone once this method returns.
        for (const auto& [format, factor] : ratios)
            AddCommandItem(
                *oversampling, FormatRate(format, rate * factor).c_str(),
                [this, factor] { SetOversamplingRatio(factor); }, true, ratio == factor);
        oversampling->AddSeparator();
        const std::pair<const char*, int32_t> qualities[] = {
            {"Fast Oversampling", 0}, {"Normal Quality", 1}, {"Best Quality", 2}};
        for (const auto& [text, level] : qualities)
            AddCommandItem(
                *oversampling, text, [this, level] { SetOversamplingQuality(level); }, true,
                quality == level);
        // The tick on the submenu shows that oversampling is active, that is, the ratio differs
        // from 1.
        AddOwnedSubMenu(menu, std::move(oversampling), true, ratio != 1.0);
    }
    // The option is stored the other way round: the item is ticked while the tail is not infinite.
    if (const auto* const options = static_cast<const Plugin::IAudioProcessingOptions*>(
            value.GetInterface(Plugin::IAudioProcessingOptions::kInterfaceId)))
        AddCommandItem(
            menu, "Suspend On Silence", [this] { ToggleSuspendOnSilence(); }, true,
            !options->IsInfiniteTail());
    menu.AddSeparator();
    if (nameString != nullptr && customName != nullptr)
        AddCommandItem(menu, "Rename...", [this] { RenameSlot(); });
    if (colors[0] != nullptr && colors[1] != nullptr && colors[2] != nullptr)
        AddCommandItem(menu, "Select Color...", [this] { SelectSlotColor(); });
    if (bypassItem >= 0 && loaded && processor != nullptr && processor->IsBypassed())
        (void)menu.SetItemState(bypassItem, true);
    AddCommandItem(
        menu, "Track Undo", [this] { ToggleTrackUndo(); }, true, notifier.IsUndoTracking());
    // Auto scaling is offered only when three things hold: a loaded plug-in, a slot value that
    // provides the scaling interface, and a process that is DPI aware.
    const auto* const scaling = static_cast<const IPluginEditorScaling*>(
        value.GetInterface(IPluginEditorScaling::kInterfaceId));
    if (loaded && scaling != nullptr && GUI::IsDpiAware())
    {
        menu.AddSeparator();
        AddCommandItem(
            menu, "Auto Scale Plugin Window", [this] { ToggleAutoScale(); }, true,
            scaling->GetAutoScaleEditor());
    }
}

// Lists the plug-in's parameters with the control each is assigned to. Ticks are carried upwards,
// from the item to its page and to the submenu itself, so an assignment can be found without
// opening each page.
void CLoadAudioPluginAction::AddParamsMapMenu(GUI::IMenu& menu,
                                              Containers::IVector<HostedParameter>* parameters)
{
    auto paramsMenu = std::make_unique<GUI::CMenu>("Params Map");
    AddCommandItem(*paramsMenu, "Map All Params", [this] { mapping.MapAllParameters(); });
    const bool learning = mapping.IsLearning();
    AddCommandItem(
        *paramsMenu, learning ? "Learn Mode (On)" : "Learn Mode (Off)",
        [this] { mapping.ToggleLearnMode(); }, true, learning);
    // -1 in place of a parameter index clears the assignments; the items in the list below pass
    // their own index, from 0 up.
    AddCommandItem(*paramsMenu, "Reset All Assignments",
                   [this] { mapping.MapParameterCommand(-1); });
    paramsMenu->AddSeparator();

    const int count = parameters != nullptr ? parameters->GetCount() : 0;
    const CParamsMappingTable* const table = GetMappingTable();
    const int32_t slot = settings.slotIndex;
    // The control a parameter is assigned to: the first entry with a target (slot, p).
    const auto assignedControl = [table, slot](int32_t p)
    {
        // The row number is the control's index, and -1 means unassigned. The scan runs again for
        // each listed parameter and stops at the first match, so an unassigned parameter costs a
        // pass over the whole table.
        for (int32_t row = 0; row < table->GetRowsCount(); ++row)
            for (int32_t t = 0; t < table->GetEntriesCount(row); ++t)
            {
                const CParamsMappingTable::PluginParamIndex& target = *table->GetEntry(row, t);
                if (target.pluginPropIndex == slot && target.paramIndex == p)
                    return row;
            }
        return -1;
    };
    CSlotMenuPager pager(*paramsMenu, count > kListPageSize ? kListPageSize : 0);
    bool anyAssigned = false;
    for (int32_t p = 0; p < std::min(count, kMaxListItems); ++p)
    {
        std::string text = parameters->GetAt(p).GetInfo().GetName();
        const int32_t control = assignedControl(p);
        if (control >= 0)
        {
            // The table may name a row for which no control is bound. A parameter "Cutoff" on row
            // 3 reads "Cutoff (Knob)" if control 3 exists and is named "Knob", otherwise "Cutoff
            // (Assign # 3)", counted from 0.
            HostedParameter* const bound = control < static_cast<int32_t>(mapping.controls.size())
                                               ? mapping.controls[control]
                                               : nullptr;
            text += bound != nullptr ? " (" + std::string(bound->GetInfo().GetName()) + ")"
                                     : " (Assign # " + std::to_string(control) + ")";
            anyAssigned = true;
        }
        GUI::IMenu& target = pager.NextMenu(text.c_str());
        AddCommandItem(
            target, text.c_str(), [this, p] { mapping.MapParameterCommand(p); }, true,
            control >= 0);
        // An item on a page is hidden until the page is opened, so the page's own entry is ticked
        // as well. GetPagePosition has to be read before the next NextMenu call, which may move on
        // to another page.
        if (control >= 0 && &target != paramsMenu.get())
            (void)paramsMenu->SetItemState(pager.GetPagePosition(), true);
    }
    // Tests the uncut count. The item is a greyed note with an empty command, placed on the
    // submenu itself rather than on the last page.
    if (count > kMaxListItems)
        AddCommandItem(
            *paramsMenu, "More Params Available... Use learn!", [] {}, false);
    AddOwnedSubMenu(menu, std::move(paramsMenu), count > 0, anyAssigned);
}

// Builds the routing submenus from one reading of the table. The ticks are a snapshot; the
// commands edit the table later through EditRoutingTable.
void CLoadAudioPluginAction::AddMIDIMenus(GUI::IMenu& menu)
{
    if (routingProperty == nullptr || settings.slotIndex == -1)
        return;
    const auto* const table = static_cast<const MIDI::CMIDIRoutingTable*>(
        routingProperty->GetValue().GetInterface(MIDI::CMIDIRoutingTable::kClassId));
    const auto inputs = static_cast<int32_t>(settings.midiInputPorts.size());
    const auto outputs = static_cast<int32_t>(settings.midiOutputPorts.size());
    // Stands in when the property holds no routing table, so that the reading below needs no
    // special case.
    const MIDI::CMIDIRoutingTable empty;
    const CSlotMIDIPortUse use =
        ReadSlotMIDIPortUse(table != nullptr ? *table : empty, settings.slotIndex, inputs, outputs);
    const auto count = [](const std::vector<bool>& flags)
    { return static_cast<int32_t>(std::count(flags.begin(), flags.end(), true)); };

    if (inputs > 0)
    {
        auto input = std::make_unique<GUI::CMenu>("MIDI Input");
        // Number of ports in use, which drives three ticks: with 3 ports, 0 ticks "None", 3 ticks
        // "All Inputs", and 1 or more ticks the submenu.
        const int32_t used = count(use.inputUsed);
        AddCommandItem(
            *input, "None",
            [this] {
                // In these calls port -1 addresses all ports and channel 0 all channels.
                DisconnectMIDIInput({-1, 0});
            },
            true, used == 0);
        AddCommandItem(
            *input, "All Inputs",
            [this] {
                ConnectMIDIInput({-1, 0});
            },
            true, used == inputs);
        input->AddSeparator();
        for (int32_t port = 0; port < inputs; ++port)
        {
            auto portMenu = std::make_unique<GUI::CMenu>(settings.midiInputPorts[port].c_str());
            // Index 0 is the flag for all channels and the single channels follow from 1, so the
            // channel number is used as the index without an offset.
            const auto& channels = use.inputChannels[port];
            AddCommandItem(
                *portMenu, "None",
                [this, port] {
                    DisconnectMIDIInput({port, 0});
                },
                true, !use.inputUsed[port]);
            AddCommandItem(
                *portMenu, "All Channels",
                [this, port] {
                    ConnectMIDIInput({port, 0});
                },
                true, channels[0]);
            portMenu->AddSeparator();
            for (int32_t channel = 1; channel <= MIDI::CMIDIRoutingTable::kMaxChannel; ++channel)
            {
                // Captured by value, so the command does the opposite of the tick the user saw,
                // even though the port-use snapshot no longer exists after this method returns.
                const bool isOn = channels[static_cast<size_t>(channel)];
                AddCommandItem(
                    *portMenu, ("Channel " + std::to_string(channel)).c_str(),
                    [this, port, channel, isOn]
                    {
                        if (isOn)
                            DisconnectMIDIInput({port, channel});
                        else
                            ConnectMIDIInput({port, channel});
                    },
                    true, isOn);
            }
            AddOwnedSubMenu(*input, std::move(portMenu), true, use.inputUsed[port]);
        }
        AddOwnedSubMenu(menu, std::move(input), true, used > 0);
    }
    if (outputs > 0)
    {
        auto output = std::make_unique<GUI::CMenu>("MIDI Output");
        const int32_t used = count(use.outputUsed);
        AddCommandItem(
            *output, "None", [this] { DisconnectMIDIOutput(-1); }, true, used == 0);
        AddCommandItem(
            *output, "All Outputs", [this] { ConnectMIDIOutput(-1); }, true, used == outputs);
        output->AddSeparator();
        for (int32_t port = 0; port < outputs; ++port)
        {
            // Copied into a plain bool for the same reason as the channel state above: the command
            // toggles against what the menu showed.
            const bool isUsed = use.outputUsed[port];
            AddCommandItem(
                *output, settings.midiOutputPorts[port].c_str(),
                [this, port, isUsed]
                {
                    if (isUsed)
                        DisconnectMIDIOutput(port);
                    else
                        ConnectMIDIOutput(port);
                },
                true, isUsed);
        }
        AddOwnedSubMenu(menu, std::move(output), true, used > 0);
    }
}

// Changes the routing by copy, edit and write-back. Returns true only if a new table was written;
// with no property, index or table, or when edit reports false, the property is left untouched.
bool CLoadAudioPluginAction::EditRoutingTable(
    const std::function<bool(MIDI::CMIDIRoutingTable&)>& edit)
{
    if (routingProperty == nullptr || settings.slotIndex == -1)
        return false;
    const auto* const table = static_cast<const MIDI::CMIDIRoutingTable*>(
        routingProperty->GetValue().GetInterface(MIDI::CMIDIRoutingTable::kClassId));
    if (table == nullptr)
        return false;
    // The edit works on a copy, so the stored table is never seen half changed and a declined edit
    // is simply dropped.
    MIDI::CMIDIRoutingTable copy(*table);
    if (!edit(copy))
        return false;
    // The capture pair brackets the write as one gesture. Begin and end must stay balanced, which
    // is why all early returns come before it.
    routingProperty->BeginCapture();
    routingProperty->SetValue(copy);
    routingProperty->EndCapture();
    return true;
}

void CLoadAudioPluginAction::ConnectMIDIInput(MIDIInSpec input)
{
    // The port count goes along because port -1 asks for all ports; disconnecting gets by without
    // it.
    const auto inputs = static_cast<int32_t>(settings.midiInputPorts.size());
    (void)EditRoutingTable(
        [&](MIDI::CMIDIRoutingTable& table) {
            return ConnectSlotMIDIInput(table, settings.slotIndex, inputs, input.port,
                                        input.channel);
        });
}

// The result is ignored, here as in the three sibling methods: when the edit changes nothing,
// nothing is written and there is nothing to report.
void CLoadAudioPluginAction::DisconnectMIDIInput(MIDIInSpec input)
{
    (void)EditRoutingTable(
        [&](MIDI::CMIDIRoutingTable& table)
        { return DisconnectSlotMIDIInput(table, settings.slotIndex, input.port, input.channel); });
}

void CLoadAudioPluginAction::ConnectMIDIOutput(int32_t port)
{
    // Counted when the command runs, not taken from the menu.
    const auto outputs = static_cast<int32_t>(settings.midiOutputPorts.size());
    (void)EditRoutingTable(
        [&](MIDI::CMIDIRoutingTable& table)
        { return ConnectSlotMIDIOutput(table, settings.slotIndex, outputs, port); });
}

void CLoadAudioPluginAction::DisconnectMIDIOutput(int32_t port)
{
    (void)EditRoutingTable([&](MIDI::CMIDIRoutingTable& table)
                           { return DisconnectSlotMIDIOutput(table, settings.slotIndex, port); });
}

// The parameters change while the dialog runs, through the callback, rather than once at the end.
void CLoadAudioPluginAction::SelectSlotColor()
{
    if (colors[0] == nullptr || colors[1] == nullptr || colors[2] == nullptr)
        return;
    const Core::CColor initial{ToColorByte(colors[0]->GetValue()),
                               ToColorByte(colors[1]->GetValue()),
                               ToColorByte(colors[2]->GetValue())};
    GUI::Dialogs::CColorDialog dialog;
    dialog.SetInitialColor(&initial);
    // Capture opens on all three parameters before the dialog can report a colour and closes after
    // Run returns, whatever its result, so the stream of changes falls inside one gesture on each
    // parameter.
    for (Param* color : colors)
        color->BeginCapture();
    // The callback lives on this stack frame and refers to the colors member, so it must not be
    // called after this method returns.
    CSlotColorCallback callback(colors);
    (void)dialog.Run(GetDialogOwner(), &callback);
    for (Param* color : colors)
        color->EndCapture();
}

void CLoadAudioPluginAction::ToggleProcessorBypass()
{
    Plugin::IAudioProcessor* const processor = GetProcessor();
    if (processor == nullptr)
        return;
    // The new state is derived from the processor, not from bypassParam, so a parameter that had
    // drifted apart is brought back in line by the next toggle.
    const bool bypassed = !processor->IsBypassed();
    processor->SetBypass(bypassed);
    // The parameter is optional; the processor has already switched by this point. Bypassed is
    // written as 1.0, active as 0.0.
    if (bypassParam != nullptr)
        bypassParam->SetValue(bypassed ? 1.0 : 0.0);
}

} // namespace Mirren::Audio::PluginHost
