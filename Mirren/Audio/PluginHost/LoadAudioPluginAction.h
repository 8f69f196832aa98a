// The skin action that owns one plug-in slot: it binds to the slot's custom property and to the
// model objects its attributes name, and keeps them in step with the hosted plug-in: its name,
// error and loaded state, its bypass, its editor window, the mapping of its parameters onto the
// skin's controls, and the plug-in GUI's change notification.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Audio/PluginHost/HostedEventTick.h"
#include "Mirren/Audio/PluginHost/LoadPluginActionSettings.h"
#include "Mirren/Audio/PluginHost/PluginChangeNotifier.h"
#include "Mirren/Audio/PluginHost/SlotEditorWindowControl.h"
#include "Mirren/Audio/PluginHost/SlotParameterMapping.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/ModelObjectLookup.h"

#include <functional>
#include <memory>

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel::Objects
{
template<typename Target>
class CCustomPropertyDelayLoadHandler;
} // namespace Mirren::DataModel::Objects

namespace Mirren::GUI
{
class IMenu;
class IObject;
class IWidget;
} // namespace Mirren::GUI

namespace Mirren::Runtime
{
class IDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::Audio::MIDI
{
class CMIDIRoutingTable;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
class IAudioProcessor;
struct CCustomPropertyProcessingSetup;
} // namespace Mirren::Audio::Plugin

// Used by the generic editor and the extra object of copy and paste.
namespace Mirren::Audio::Plugin
{
class CPluginSkinEditor;
class IPluginEditor;
} // namespace Mirren::Audio::Plugin

namespace Mirren::System
{
class IClipboard;
} // namespace Mirren::System

namespace Mirren::Audio::PluginHost
{

class CAudioPluginPropertyValue;

// Lives on the GUI thread (the thread of the skin model it is bound to). The hosted plug-in's
// parameters and processor raise their events on any thread; the action only counts gestures
// and marks its work there, and its hosted tick takes the work up on the GUI thread. Without a
// tick (no invoker either) the work runs on the raising thread.
class CLoadAudioPluginAction : public AppEngine::CBaseCustomAction
{
public:
    using ConstParam = DataModel::ConstParamObject;
    using Param = DataModel::ParamObject;
    using String = DataModel::StringObject;
    using ConstString =
        DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
    using Property = DataModel::CustomPropertyObject;

    // The lock and the command belong to the plug-in GUI and outlive the action; either may be
    // null.
    CLoadAudioPluginAction(Core::ILock* guiLock, Core::ICommand* changeCommand,
                           const Containers::IConstNamedAttributes& attributes);
    CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
    CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;
    ~CLoadAudioPluginAction() override;

    // Unbinds, then looks up every object the attributes name (each missing or mistyped id is
    // logged with the type word "object") and attaches the listeners. False when the slot
    // property, the sample-rate parameter or "alive" is missing; what was found stays bound.
    bool Bind(AppEngine::IAppModelConnect* connector) override;
    void Unbind() override;
    // Opens the slot's menu (ShowSlotMenu).
    void Execute() override;
    // The slot's menu, built from the slot's state, tracked at the mouse position with the
    // widget's window as owner and under the GUI lock; nothing without the slot property or the
    // sample-rate parameter.
    void ShowSlotMenu();

    // A new value for the slot: handed to the delay-load handler first, then set on the slot
    // property inside a capture. Nothing without a slot property.
    void SetSlotValue(const DataModel::Objects::IDynamicPropertyValue& value);

    // The slot holds a hosted plug-in value (loaded, loading or missing).
    [[nodiscard]] bool HasPluginValue() const;
    // A plug-in is loaded.
    [[nodiscard]] bool IsLoaded() const noexcept { return plugin != nullptr; }
    // The slot's value is still loading its plug-in.
    [[nodiscard]] bool IsLoading() const;
    // The box that tells why the slot holds no plug-in; only for a hosted plug-in value that
    // finished loading without one, with a widget to own the box.
    void ShowLoadError();

    // Undo tracking: with it, every gesture that changed a persistent hosted parameter becomes
    // one change command; without it, the first change only, until the next plug-in.
    [[nodiscard]] bool IsUndoTracking() const noexcept { return notifier.IsUndoTracking(); }
    void ToggleTrackUndo();

    // Loading, relocating and the slot's options; GUI thread, from the slot menu. Every change of
    // the slot property is made inside a capture of it.
    // The file dialog for a VST2 module ("*.so") in the first folder of the VST path string, or
    // of the default VST2 folders.
    void LoadVSTPlugin();
    // The file dialog for a VST3 bundle ("*.vst3") in the default VST3 folder.
    void LoadVST3Plugin();
    // The file dialog titled "Open " + formatName + " (64-bit)"; the chosen file is read by the
    // slot property's loader for its extension (else "ANY_file_loader") into a new value for the
    // slot, which resets the slot's assignments, bypass, custom name and colours. Choosing the
    // value the slot holds changes nothing.
    void OpenPluginFile(const char* folder, const char* pattern, const char* formatName);
    // Ask for the module of a slot whose VST2 (VST3) plug-in is missing until the user picks one
    // that holds the same plug-in or cancels; the custom name and colours stay. Nothing for a
    // slot value of the other format.
    void RelocateVSTPlugin();
    void RelocateVST3Plugin();
    // Empties the slot, resetting its assignments, custom name and colours.
    void RemovePlugin();
    void SetOversamplingRatio(double ratio);
    void SetOversamplingQuality(int32_t quality);
    // The plug-in's preset files: the dialog opens at the last preset file when it still exists,
    // else at the loader's (saver's) default folder; the path chosen is remembered.
    void LoadPresetFile();
    void SavePresetFile();
    // Flips the slot value's infinite-tail option.
    void ToggleSuspendOnSilence();
    // Flips the slot value's editor auto-scaling on a new value rebuilt from the slot's state.
    void ToggleAutoScale();
    // The colour dialog over the three colour parameters, inside one capture of each: every
    // colour tried is applied at once, a cancel puts the previous colour back.
    void SelectSlotColor();
    // The audio I/O window over a copy of the slot's channel map, titled after the slot; an
    // edited map replaces the value by a copy holding it.
    void EditIOMap();
    // The slot through the system clipboard (GUI thread, from the slot menu): the value, the
    // custom name and the slot's assigned parameters; the paste is made without a capture.
    void CopySlot();
    // CopySlot, then RemovePlugin.
    void CutSlot();
    void PasteSlot();
    // PasteSlot, then the copied parameters take the free controls in order; the user is told
    // when the controls ran out.
    void PasteSlotWithMap();
    [[nodiscard]] bool HasClipboardSlot() const;
    [[nodiscard]] bool HasClipboardParamsMap() const;

    // What new slot values are set up with: the sample rate, the block size (0 unbound) and the
    // connected channel counts (-1 unbound).
    [[nodiscard]] Plugin::CCustomPropertyProcessingSetup GetAudioSetup() const;

    [[nodiscard]] const SLoadPluginActionSettings& GetSettings() const noexcept { return settings; }
    [[nodiscard]] CSlotParameterMapping& GetMapping() noexcept { return mapping; }
    [[nodiscard]] CSlotEditorWindowControl& GetEditorControl() noexcept { return editorControl; }
    [[nodiscard]] const CPluginChangeNotifier& GetNotifier() const noexcept { return notifier; }
    // True while a processor without a bypass event has its bypass state polled.
    [[nodiscard]] bool IsPollingBypass() const noexcept
    {
        return hostedTick != nullptr && bypassLink == nullptr && bypassParam != nullptr &&
               widget != nullptr;
    }
    // How often the GUI thread takes up what the hosted plug-in raised off it while loaded:
    // gestures, value and bypass changes, and, in a skin with a widget, the polled bypass state.
    // The tick runs on the widget's timers, else on the skin's, else on a thread of its own.
    static constexpr int kHostedTickMs = 100;

    class CBypassLink;

    // A MIDI input of the slot menu's commands: the port (-1: every port) and the channel (0:
    // every channel, else 1 to 16).
    struct MIDIInSpec
    {
        int32_t port = -1;
        int32_t channel = 0;
    };

    // The load/save objects and the folder menu ("load_save_*" attributes, only with
    // "load_save_object_id"), and the rename box.
    // A file chosen in the shared folder menu (its path in the action's path string): the
    // load-object action loads it, then the slot's assignments and bypass are reset and its
    // editor (or the load error) is shown.
    void LoadFromFolderMenu();
    // "Save As...": the save dialog of the load/save object.
    void SaveSlotAs();
    // The one-line box over the custom-name string at the menu point, owned by the widget,
    // top-most, run modally; it edits the string directly.
    void RenameSlot();
    [[nodiscard]] bool HasLoadSaveObjects() const noexcept { return loadSave != nullptr; }

private:
    class CAlerts;

    void BindObjects(AppEngine::IAppModelConnect& connector);
    void AttachListeners();
    void DetachListeners();

    // Reactions on the GUI thread.
    void OnPluginChanged();
    void ReleasePlugin();
    void UpdateNameDisplay();
    void OnMappingChanged();
    void OnAliveChanged();
    void OnTrackUndoChanged();
    void OnBypassParamChanged();
    void OnShowEditorChanged();
    void OnPositionChanged();
    void OnWidgetVisibility();
    void OnWidgetCreated();
    void OnWidgetDestroyed();
    void OnLoadFinished();
    void RelocateSlotPlugin(bool isVST2);
    void WriteBypassToParam();
    void OnHostedTick();
    void ForgetEditorWindow();

    // Reactions on the raising thread of the hosted parameters.
    void OnHostedGestureBegun();
    void OnHostedValueChanged();
    void OnHostedGestureEnded();

    void ListenToPlugin();
    void StopListeningToPlugin();
    void RebuildOrDefer();
    [[nodiscard]] const CParamsMappingTable* GetMappingTable() const;
    [[nodiscard]] bool IsAlive() const;
    [[nodiscard]] const CAudioPluginPropertyValue* GetSlotValue() const;
    [[nodiscard]] Plugin::IAudioProcessor* GetProcessor() const;
    void FillEditorControl();
    // Hands value, a new value for the slot, to the delay-load handler, resets the slot as a new
    // plug-in does, and sets it inside a capture.
    void LoadNewValue(const DataModel::Objects::IDynamicPropertyValue& value);
    // A copy of the slot value with that oversampling, handed to the delay-load handler and set
    // inside a capture.
    void ReplaceOversampling(double ratio, int32_t quality);
    // Sets the slot property to value inside a capture.
    void SetSlotInCapture(const DataModel::Objects::IDynamicPropertyValue& value);
    // The custom name "" and the colours at their defaults, each inside a capture.
    void ResetNameAndColors();
    // Shows the editor of a slot that finished loading, or the load error box.
    void ShowLoadedEditor();
    [[nodiscard]] GUI::IObject* GetDialogOwner() const;
    void BuildSlotMenu(GUI::IMenu& menu);
    void AddParamsMapMenu(GUI::IMenu& menu, Containers::IVector<HostedParameter>* parameters);
    void AddMIDIMenus(GUI::IMenu& menu);
    // The MIDI commands of the slot menu: on a copy of the routing table, written back inside a
    // capture when it changed; port -1 stands for every port, channel 0 for every channel.
    void ConnectMIDIInput(MIDIInSpec input);
    void DisconnectMIDIInput(MIDIInSpec input);
    void ConnectMIDIOutput(int32_t port);
    void DisconnectMIDIOutput(int32_t port);
    // Edits a copy of the routing table with edit; false without a slot index or a table.
    bool EditRoutingTable(const std::function<bool(MIDI::CMIDIRoutingTable&)>& edit);
    // The menu's "Bypass": flips the processor's bypass and mirrors it without a capture.
    void ToggleProcessorBypass();
    // A new value of the slot value's class, set up for the slot and read from the value's
    // state (so that it holds a plug-in of its own); null when that fails.
    [[nodiscard]] std::unique_ptr<DataModel::Objects::IDynamicPropertyValue>
    RebuildSlotValue(const DataModel::Objects::IDynamicPropertyValue& value) const;
    // Connects a value made here to the slot property, "global" and the audio set-up.
    void PrepareNewSlotValue(DataModel::Objects::IDynamicPropertyValue& value) const;

    const SLoadPluginActionSettings settings;
    Core::ILock* const guiLock;
    CPluginChangeNotifier notifier;
    CSlotParameterMapping mapping;
    CSlotEditorWindowControl editorControl;
    std::unique_ptr<CAlerts> alerts;

    // Bound objects; null when unbound.
    System::IThreadInvoker* invoker = nullptr;
    Property* slotProperty = nullptr;
    ConstParam* sampleRate = nullptr;
    ConstParam* maxBlockSize = nullptr;
    ConstParam* connectedInputs = nullptr;
    ConstParam* connectedOutputs = nullptr;
    ConstParam* inputBusses = nullptr;
    ConstParam* outputBusses = nullptr;
    ConstParam* alive = nullptr;
    GUI::IWidget* widget = nullptr;
    Runtime::IDynamicObject* global = nullptr;
    ConstParam* guiZoom = nullptr;
    String* nameString = nullptr;
    String* customName = nullptr;
    Param* errorParam = nullptr;
    Param* bypassParam = nullptr;
    Param* loadedParam = nullptr;
    Param* showEditorParam = nullptr;
    Param* hPosition = nullptr;
    Param* vPosition = nullptr;
    Param* trackUndoParam = nullptr;
    Param* colors[3] = {};
    ConstParam* alwaysOnTop = nullptr;
    ConstString* vstPath = nullptr;
    Property* mappingProperty = nullptr;
    Property* routingProperty = nullptr;
    String* messageString = nullptr;

    // The loaded plug-in, shared with the slot value; null when none is loaded.
    std::shared_ptr<Plugin::IAudioPlugin> plugin;
    bool mappingPending = false;
    Core::CCharString lastPresetPath;
    // Where the slot menu opened, on the screen.
    Core::C2DPoint menuPoint{};
    std::unique_ptr<CBypassLink> bypassLink;
    // The timer command of the hosted tick, while a plug-in is loaded.
    Core::ICommand* hostedTick = nullptr;
    CHostedEventTick hostedTickTimers;
    std::unique_ptr<DataModel::Objects::CCustomPropertyDelayLoadHandler<Property>> delayLoad;

    Core::TCommand<CLoadAudioPluginAction> pluginChanged{this,
                                                         &CLoadAudioPluginAction::OnPluginChanged};
    Core::TCommand<CLoadAudioPluginAction> mappingChanged{
        this, &CLoadAudioPluginAction::OnMappingChanged};
    Core::TCommand<CLoadAudioPluginAction> customNameChanged{
        this, &CLoadAudioPluginAction::UpdateNameDisplay};
    Core::TCommand<CLoadAudioPluginAction> aliveChanged{this,
                                                        &CLoadAudioPluginAction::OnAliveChanged};
    Core::TCommand<CLoadAudioPluginAction> trackUndoChanged{
        this, &CLoadAudioPluginAction::OnTrackUndoChanged};
    Core::TCommand<CLoadAudioPluginAction> bypassChanged{
        this, &CLoadAudioPluginAction::OnBypassParamChanged};
    Core::TCommand<CLoadAudioPluginAction> showEditorChanged{
        this, &CLoadAudioPluginAction::OnShowEditorChanged};
    Core::TCommand<CLoadAudioPluginAction> positionChanged{
        this, &CLoadAudioPluginAction::OnPositionChanged};
    Core::TCommand<CLoadAudioPluginAction> widgetVisibility{
        this, &CLoadAudioPluginAction::OnWidgetVisibility};
    Core::TCommand<CLoadAudioPluginAction> widgetCreated{this,
                                                         &CLoadAudioPluginAction::OnWidgetCreated};
    Core::TCommand<CLoadAudioPluginAction> widgetDestroyed{
        this, &CLoadAudioPluginAction::OnWidgetDestroyed};
    Core::TCommand<CLoadAudioPluginAction> loadFinished{this,
                                                        &CLoadAudioPluginAction::OnLoadFinished};
    Core::TCommand<CLoadAudioPluginAction> gestureBegun{
        this, &CLoadAudioPluginAction::OnHostedGestureBegun};
    Core::TCommand<CLoadAudioPluginAction> valueChanged{
        this, &CLoadAudioPluginAction::OnHostedValueChanged};
    Core::TCommand<CLoadAudioPluginAction> gestureEnded{
        this, &CLoadAudioPluginAction::OnHostedGestureEnded};

    // Load/save objects, shared folder menu and rename box (LoadAudioPluginActionLoadSave.cpp,
    // LoadAudioPluginActionRename.cpp).
    class CLoadSaveObjects;
    struct CLoadSaveDeleter
    {
        void operator()(CLoadSaveObjects* objects) const;
    };
    // The rename box with the text it edits.
    class CRenameBox;
    struct CRenameBoxDeleter
    {
        void operator()(CRenameBox* box) const;
    };
    // Binds the load/save actions (made at the first call); true without them.
    bool BindLoadSave(AppEngine::IAppModelConnect& connector);
    void UnbindLoadSave();
    // The folder sub-menu, refreshed, with the file listener on while the slot menu is open.
    void AddFolderMenu(GUI::IMenu& menu);
    // Takes the file listener off again once the slot menu closed.
    void EndFolderMenu();
    // The load-object action loads the file chosen in the folder menu; false without the load/save
    // objects.
    bool LoadFolderMenuFile();
    void CloseRenameDialog();
    // Listens to the folder menu while the slot menu is open; outlives the load/save objects.
    Core::TCommand<CLoadAudioPluginAction> folderFileChosen{
        this, &CLoadAudioPluginAction::LoadFromFolderMenu};
    std::unique_ptr<CLoadSaveObjects, CLoadSaveDeleter> loadSave;
    std::unique_ptr<CRenameBox, CRenameBoxDeleter> renameBox;

    // The generic editor and the extra object that copy and paste carry along with the slot
    // (LoadAudioPluginActionExtras.cpp).
public:
    // The editor to show for the loaded plug-in: its own; for a plug-in without one, when the
    // generic editor skin path is set, the generic skin editor (built at the first need, at the
    // skin's zoom, and kept until the plug-in goes); else null.
    [[nodiscard]] Plugin::IPluginEditor* GetEditor();
    // The generic editor while one is built, else null.
    [[nodiscard]] Plugin::CPluginSkinEditor* GetGenericEditor() const noexcept;

private:
    struct CExtras;
    struct CExtrasDeleter
    {
        void operator()(CExtras* extras) const noexcept;
    };
    // At Bind: the provider and receiver of the extra object (when its id names an object) and
    // the editor the editor window asks for.
    void BindExtras(AppEngine::IAppModelConnect& connector);
    // At Unbind: the provider and receiver go.
    void UnbindExtras();
    // From ReleasePlugin: the generic editor goes.
    void ReleaseGenericEditor();
    // The extra object onto the clipboard (no format filter), and back into the object; nothing
    // without the extra object.
    void CopyExtraObject(System::IClipboard& clipboard);
    void PasteExtraObject(System::IClipboard& clipboard);
    std::unique_ptr<CExtras, CExtrasDeleter> extras;
};

} // namespace Mirren::Audio::PluginHost
