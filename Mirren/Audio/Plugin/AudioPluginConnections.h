// What the plug-in internals keep of the format adapter's connection: the GUI connections
// record they filled and the listeners that tell the adapter of changes to the saved state.
#pragma once

#include "Mirren/Audio/Plugin/GUIConnections.h"

#include <memory>
#include <vector>

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::Serialization
{
class CIncrementalHistoryManager;
} // namespace Mirren::Serialization

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternalsBase;
class CAudioPluginCoreWrapper;
class CAudioPluginMIDIState;
class CAudioPluginPresets;
class CAudioCustomPropInitFactory;
class CDSPStatePropertyFactory;
template<typename T, class Owner>
class TForwardedValue;

// While one lives on a thread, the changes that thread makes to input values are not told to the
// adapter as changes of the saved state: the values are published again with nothing the state
// holds changed (a new processing set-up handed to them), and the host must not take the
// plug-in's state for modified.
class CQuietItemChanges
{
public:
    CQuietItemChanges() noexcept;
    CQuietItemChanges(const CQuietItemChanges&) = delete;
    CQuietItemChanges& operator=(const CQuietItemChanges&) = delete;
    ~CQuietItemChanges();

    // Whether one lives on the calling thread.
    [[nodiscard]] static bool IsActive() noexcept;
};

// Owned by the internals; built, filled and torn down on the thread that builds the adapter.
// It also owns the objects of the record that only the plug-in model and the GUI use: the undo
// history, the MIDI settings seen as values and the custom property factories.
class CAudioPluginConnections
{
public:
    explicit CAudioPluginConnections(CAudioPluginInternalsBase& internals);
    CAudioPluginConnections(const CAudioPluginConnections&) = delete;
    CAudioPluginConnections& operator=(const CAudioPluginConnections&) = delete;
    ~CAudioPluginConnections();

    // Fills the record in its field order and, when itemChanged is given, listens to every
    // input string, curve, surface and custom property: a change of one that the saved state
    // holds runs itemChanged. Earlier listeners are removed first.
    void Connect(InputParamValues* inputs, const OutputParamValues* outputs,
                 Core::ICommand* itemChanged);
    // Removes the listeners and detaches the self plug-ins from the parameters; the record keeps
    // its entries.
    void Disconnect() noexcept;
    [[nodiscard]] const CGUIConnections& GetRecord() const noexcept { return record; }
    // The editor's view of the record (IPluginGUI::SetConnections takes it writable).
    [[nodiscard]] CGUIConnections& GetRecord() noexcept { return record; }

private:
    class CItemChangedCallback;
    template<class Factories>
    void ListenTo(Factories& factories, Core::ICommand& itemChanged);
    void CreateSelfPlugins(InputParamValues* inputs);

    CAudioPluginInternalsBase& internals;
    CGUIConnections record;
    const std::unique_ptr<Serialization::CIncrementalHistoryManager> history;
    const std::unique_ptr<TForwardedValue<bool, CAudioPluginMIDIState>> midiInputDefault;
    const std::unique_ptr<TForwardedValue<bool, CAudioPluginMIDIState>> midiOutputDefault;
    const std::unique_ptr<TForwardedValue<int, CAudioPluginMIDIState>> midiProgramChangeChannel;
    const std::unique_ptr<TForwardedValue<bool, CAudioPluginPresets>> cycleNextPrevPresetInBank;
    const std::unique_ptr<CAudioCustomPropInitFactory> customPropInitFactory;
    // Only for a core that keeps a running state.
    std::unique_ptr<CDSPStatePropertyFactory> dspStateFactory;
    std::vector<std::unique_ptr<CItemChangedCallback>> dirtyCallbacks;
    // Shared with the property values that hold them.
    std::vector<std::shared_ptr<CAudioPluginCoreWrapper>> selfPlugins;
};

} // namespace Mirren::Audio::Plugin
