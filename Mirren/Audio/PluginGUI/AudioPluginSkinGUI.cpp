/*
 * Runs a plug-in's editor: a skin widget placed in the host's window, with the loading of its
 * skin, its saved GUI state, the preset's modified mark and the undo steps. Open stores the parent
 * and asks the skin choice to load, which comes back to BuildSkin here; the build parses the file,
 * publishes what it names, loads it and creates the window. Calls that may come from another
 * thread take the lock and, where the window belongs to the GUI thread, post commands to the
 * widget's invoker or wait for that thread. Closing cancels pending work under the lock, then
 * destroys the window outside it.
 */
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/ConnectNotify.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/DataModel/GUIWidgets/SysFineEditDialogBase.h"
#include "Mirren/GUI/Dialogs/FileOpenDialog.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/MainThreadInvoker.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/ModuleFolders.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/ThreadInvoker.h"
#include "Mirren/System/TimerCommandAdapter.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"

#include <memory>
#include <new>
#include <utility>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kErrorCaption[] = "Error";
constexpr char kSkinFilesFilterName[] = "Skin Files (*.xml)";
constexpr char kSkinFilesPattern[] = "*.xml";

// A failed allocation of the editor object gives null instead of an exception. The caller owns the
// result.
ICustomPluginGUI* MakeAudioPluginSkinGUI()
{
    return new (std::nothrow) CAudioPluginSkinGUI();
}

// Plug-ins built with this library get a skin editor from CreateAudioPluginSkinGUI.
struct CAudioPluginSkinGUIRegistration
{
    // Runs during the static initialisation of this translation unit, so the creator is set
    // without a call from the plug-in's own code.
    CAudioPluginSkinGUIRegistration() { SetAudioPluginSkinGUICreator(&MakeAudioPluginSkinGUI); }
};
const CAudioPluginSkinGUIRegistration audioPluginSkinGUIRegistration;

} // namespace

// Reads the object "skin" of a GUI state stream into a model state the way the skin widget
// reads its own state, without applying it: the state is applied later on the GUI thread.
class CAudioPluginSkinGUI::CSkinStateReader final : public virtual Serialization::ISerializable
{
public:
    CSkinStateReader(AppEngine::CGUISkinWidget& widget, AppEngine::CModelState& state)
        : widget(widget), state(state)
    {
    }
    // The reader serves one direction; an attempt to write through it reports failure.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& /*stream*/) const override
    {
        return false;
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        return widget.ReadState(stream, state);
    }

private:
    // Both are borrowed. The state lies inside the posted command, so DeSerialize drops this
    // reader before it hands that command to the invoker.
    AppEngine::CGUISkinWidget& widget;
    AppEngine::CModelState& state;
};

// The part of a GUI state read on another thread that waits for the GUI thread. Owned by the
// invoker it is posted to, which deletes it run or not.
class CAudioPluginSkinGUI::CTempState final : public virtual Core::ICommand
{
public:
    // The context goes to the model state, which is filled on the reading thread and applied on
    // the GUI thread.
    CTempState(CAudioPluginSkinGUI& owner, DataModel::Objects::IPostCreateCallBackFactory* context)
        : owner(owner), modelState(context)
    {
    }
    void Execute() override { owner.ApplyPostedState(*this); }

    CAudioPluginSkinGUI& owner;
    AppEngine::CModelState modelState;
    // Found by comparing the skin choice before and after the read; it tells ApplyPostedState
    // whether a skin must be loaded first.
    bool isSkinChoiceChanged = false;
};

// Connects the long-lived listeners to the skin widget. The windowCreatedCommand is not among
// them: Open adds it and CloseWindow takes it away, with a flag to keep the two in step.
CAudioPluginSkinGUI::CAudioPluginSkinGUI()
    : recoveryInvoker(std::make_unique<GUI::CMainThreadInvoker>()),
      presetSettingsLayout(std::make_unique<Serialization::CMemDataObject>()),
      globalSettingsLayout(std::make_unique<Serialization::CMemDataObject>())
{
    presetsRefresh = std::make_unique<System::CTimerCommandAdapter>(
        &skinWidget.GetTimerProvider(),
        new Core::TCommand<CAudioPluginSkinGUI>(this, &CAudioPluginSkinGUI::RunPresetsRefresh),
        true);
    // The folder path comes back as an array this code must free, hence the unique_ptr. A null
    // path is passed on as an empty string.
    char* dataFolder = nullptr;
    System::GetModuleDataFolderPath(&dataFolder);
    const std::unique_ptr<char[]> ownedFolder(dataFolder);
    skinChoice.SetSources(nullptr, nullptr, ownedFolder ? ownedFolder.get() : "");

    skinWidget.GetModelChangedEventProvider().AddListener(modelChangedListener);
    skinWidget.gestureEndedEvent.AddListener(gestureEndedListener);
    skinWidget.GetCreateEvents().AddListener(windowCreatedListener);
    skinWidget.GetDestroyEvents().AddListener(windowDestroyedListener);
    skinWidget.GetNativeEvents().AddListener(skinWindowMessageListener);
}

// The widget's listeners are removed before SetConnections closes the window, so that its
// destruction does not call handlers of an object already being torn down. Virtual calls made from
// here resolve to this class, not to a derived one.
CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    skinWidget.GetModelChangedEventProvider().RemoveListener(modelChangedListener);
    skinWidget.gestureEndedEvent.RemoveListener(gestureEndedListener);
    if (isWindowCreatedCommandOn)
        skinWidget.GetCreateEvents().RemoveListener(windowCreatedCommand);
    skinWidget.GetCreateEvents().RemoveListener(windowCreatedListener);
    skinWidget.GetDestroyEvents().RemoveListener(windowDestroyedListener);
    skinWidget.GetNativeEvents().RemoveListener(skinWindowMessageListener);
    SetConnections(nullptr);
    presetsRefresh.reset();
}

// ICustomPluginGUI and ICustomAppModel

void CAudioPluginSkinGUI::RegisterCustomWidgetFactory(const char* elementName,
                                                      AppEngine::ICustomWidgetFactory* factory,
                                                      bool owned)
{
    static_cast<void>(skinWidget.GetUIFactory().GetHandler().AddCustomWidget(elementName, factory,
                                                                             owned));
}

// Action types are kept by the model factory inside the widget's UI factory, whose answer is
// returned unchanged.
bool CAudioPluginSkinGUI::RegisterCustomActionFactory(const char* typeName,
                                                      AppEngine::ICustomActionFactory* factory,
                                                      bool takeOwnership)
{
    AppEngine::ICustomAppModel& registry = skinWidget.GetUIFactory().GetHandler().GetModelFactory();
    return registry.RegisterCustomActionFactory(typeName, factory, takeOwnership);
}

// A linear search keeps the order of first setting: A=1, B=2, then A=3 leaves A=3 before B=2. A
// null or empty name is ignored, and a null value is stored as an empty string.
void CAudioPluginSkinGUI::SetConstant(const char* name, const char* value)
{
    if (name == nullptr || *name == '\0')
        return;
    const char* const text = value != nullptr ? value : "";
    for (auto& variable : skinVariables)
    {
        if (variable.first.Equals(name))
        {
            variable.second = text;
            return;
        }
    }
    skinVariables.emplace_back(Core::CCharString(name), Core::CCharString(text));
}

// Window

bool CAudioPluginSkinGUI::Open(Platform::WindowHandle parent)
{
    const Core::CScopedLock guard(&lock);
    // Stored before the test, so a null parent also clears the one kept from an earlier Open,
    // although the call then answers false.
    parentWindow = parent;
    if (parent == Platform::kNoWindow)
        return false;
    if (HasWindow())
    {
        // An existing window is moved to the new parent with its skin and state intact; the steps
        // for a first opening below are skipped.
        GUI::Reparent(skinWidget.GetNativeHandle(), parent);
        // Built where no screen was known yet (a host asks the size before it gives a parent,
        // and the window system opens with that parent): the largest zoom its screen holds is
        // the one to show there.
        if (FitZoomToScreen())
            static_cast<void>(skinChoice.LoadSkinWithoutWaiting());
        return true;
    }
    skinWidget.SetPosition({0, 0});
    if (!isWindowCreatedCommandOn)
    {
        // The flag keeps the listener from being added twice when Open runs again after a load
        // that left no window.
        skinWidget.GetCreateEvents().AddListener(windowCreatedCommand);
        isWindowCreatedCommandOn = true;
    }
    skinWidget.SetVisible(true);
    // The host waits for this call: a skin that fails leaves its report and the user's choice
    // of another skin to the GUI thread. A recovery still waiting builds into this parent when
    // it runs; building here again would only fail and report again.
    if (!skinChoice.IsRecoveryPending())
        static_cast<void>(skinChoice.LoadSkinWithoutWaiting());
    skinWidget.BringToFront();
    // The refresh and the history update come after the load, so that the current undo step takes
    // in what opening the editor changed.
    RefreshPresetState();
    if (connections.historyManager != nullptr)
        static_cast<void>(connections.historyManager->UpdateState());
    // True even when the skin failed to build: the parent is kept, and the recovery on the GUI
    // thread can still create the window in it.
    return true;
}

// RunOnGUIThread answers false on the GUI thread itself or when no invoker has a window; in both
// cases the closing runs right here.
void CAudioPluginSkinGUI::Close()
{
    if (!RunOnGUIThread([this] { CloseNow(); }))
        CloseNow();
}

void CAudioPluginSkinGUI::CloseNow()
{
    // Called before the lock is taken, because destroying the window takes an invoker's execution
    // lock, which must come before the editor's lock.
    CloseWindow();
    const Core::CScopedLock guard(&lock);
    parentWindow = Platform::kNoWindow;
}

// Works in three phases: cancel under the lock, destroy without it, then reset the window flag
// under it again. Merging them into one locked block would reverse the lock order and could
// deadlock with the GUI thread.
void CAudioPluginSkinGUI::CloseWindow()
{
    {
        const Core::CScopedLock guard(&lock);
        if (isWindowCreatedCommandOn)
        {
            skinWidget.GetCreateEvents().RemoveListener(windowCreatedCommand);
            isWindowCreatedCommandOn = false;
        }
        // Must precede the destruction of the window, which runs the commands still posted to it:
        // RunScheduledReload then finds no pending reload and does nothing.
        skinChoice.ClearReloadPending();
        skinChoice.CancelSkinRecovery();
    }
    // Outside the editor's lock: dropping what waits for the GUI thread and destroying the
    // window (which runs what was posted to it) take the invokers' execution locks, which come
    // first.
    DropWaitingSkinWork();
    openerReports.Stop();
    // A box opened to type a value goes with the editor, not left on the host's screen.
    DataModel::GUIWidgets::CSysFineEditDialogBase::CloseDialogsAnchoredIn(
        skinWidget.GetNativeHandle());
    skinWidget.Destroy();
    const Core::CScopedLock guard(&lock);
    isWindowCreated = false;
}

bool CAudioPluginSkinGUI::SetScaleFactor(double scale)
{
    skinChoice.SetScaleFactor(scale);
    return true;
}

// Unchanged visibility is not passed on to the widget.
void CAudioPluginSkinGUI::SetVisible(bool isVisible)
{
    if (skinWidget.IsVisible() != isVisible)
        skinWidget.SetVisible(isVisible);
}

// The area arrives in physical pixels while the widget takes logical units, so position and size
// are both converted for the widget's window.
void CAudioPluginSkinGUI::SetRectangle(const Core::C2DRectangle& area)
{
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    const Core::C2DPoint position =
        GUI::PhysicalToLogical(window, Core::C2DPoint{area.x, area.y});
    const Core::C2DSize size =
        GUI::PhysicalToLogical(window, Core::C2DSize{area.width, area.height});
    skinWidget.SetPosition(position);
    skinWidget.SetSize(size);
}

// The reverse of SetRectangle, in screen coordinates: the position is converted to physical
// pixels, the size is asked of the window directly. Without a window the rectangle is empty.
Core::C2DRectangle CAudioPluginSkinGUI::GetWindowRectangle() const
{
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    if (window == Platform::kNoWindow)
        return {};
    const Core::C2DPoint position =
        GUI::LogicalToPhysical(window, skinWidget.GetScreenPosition());
    const Core::C2DSize size = GUI::GetWindowSizePhysical(window);
    return {position.x, position.y, size.width, size.height};
}

Platform::WindowHandle CAudioPluginSkinGUI::GetNativeHandle() const
{
    return skinWidget.GetNativeHandle();
}

// Also false while DeSerialize reads a record on another thread. The skin choice then sees no
// window and loads no skin there, although the real window exists.
bool CAudioPluginSkinGUI::HasWindow() const
{
    return !isReadingPostedState && skinWidget.GetNativeHandle() != Platform::kNoWindow;
}

void CAudioPluginSkinGUI::OnWindowCreatedForResize()
{
    isWindowCreated = true;
    RequestResize();
}

// Asks the host to take the editor's new size, unless a build is in progress. A creation reported
// during BuildSkin is held back by isResizeAllowed; the build's end calls this again, with
// isWindowCreated still set while the listeners run.
void CAudioPluginSkinGUI::RequestResize()
{
    if (!isResizeAllowed || skinWidget.GetNativeHandle() == Platform::kNoWindow)
        return;
    resizeRequestEvent.Notify();
    isWindowCreated = false;
}

void CAudioPluginSkinGUI::OnWindowCreated()
{
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    // Read from the window itself, so the stored parent matches where the window really lives.
    parentWindow = window != Platform::kNoWindow ? GUI::GetParentOfChild(window) : Platform::kNoWindow;
    if (connections.editorState != nullptr)
        connections.editorState->SetConnected(true);
}

void CAudioPluginSkinGUI::OnWindowDestroyed()
{
    if (connections.editorState != nullptr)
        connections.editorState->SetConnected(false);
}

// Skin loading

bool CAudioPluginSkinGUI::BuildSkin()
{
    // Holds back resize requests until the build is over. Each way out must set it to true again,
    // or the editor could no longer ask for a size.
    isResizeAllowed = false;
    const char* const path = skinChoice.GetSkinFilePath().c_str();
    const double sizeFactor = skinChoice.GetSizeFactor();
    const bool isFullReload = skinChoice.TakeFullReload();
    // A skin already loaded from this path at this size factor is reused, and only a missing
    // window is created. A full reload overrides that.
    if (isFullReload || !skinWidget.IsLoaded(path, sizeFactor))
    {
        // The order matters: the old skin is closed before its bindings are replaced, the
        // variables are defined before the file is parsed, and the bindings are registered before
        // LoadFile, which needs them.
        skinWidget.Close();
        DefineSkinVariables();
        // The exposure tells which names the skin uses, so that only those are published. Null
        // means the file could not be parsed.
        const AppEngine::ISkinModelExposure* const exposure = skinWidget.PreParse(path);
        if (exposure == nullptr)
        {
            isResizeAllowed = true;
            RequestResize();
            return false;
        }
        RegisterSkinBindings(*exposure);
        const Platform::WindowHandle window = skinWidget.GetNativeHandle();
        // Before the first creation there is no window to measure, so the scale is taken from the
        // parent given to Open.
        const Platform::WindowHandle measured =
            window != Platform::kNoWindow ? GUI::GetParentOfChild(window) : parentWindow;
        skinWidget.SetDefaultScale(GUI::GetScaleFactor(measured));
        if (!skinWidget.LoadFile(path, sizeFactor))
        {
            isResizeAllowed = true;
            RequestResize();
            return false;
        }
    }
    bool isBuilt = true;
    if (skinWidget.GetNativeHandle() == Platform::kNoWindow)
        isBuilt = skinWidget.Create(parentWindow);
    // Built, the editor's size on its screen is known: one more build at the zoom that fits
    // when that differs from the one shown.
    if (isBuilt && !isFittingZoom && FitZoomToScreen())
    {
        // Limits the recursion to one level: the inner build skips the zoom test. An editor built
        // at a zoom too large for its screen is thus built once more at the fitting one, and never
        // a third time.
        isFittingZoom = true;
        isBuilt = BuildSkin();
        isFittingZoom = false;
        // The inner build has already allowed resizing again and sent the request, on success and
        // on failure, so nothing is left to do here.
        return isBuilt;
    }
    isResizeAllowed = true;
    RequestResize();
    return isBuilt;
}

Platform::WindowHandle CAudioPluginSkinGUI::GetSkinErrorOwner() const
{
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    return window != Platform::kNoWindow ? window : parentWindow;
}

void CAudioPluginSkinGUI::ShowSkinError(const char* message)
{
    static_cast<void>(GUI::ShowErrorBox(GetSkinErrorOwner(), message, kErrorCaption));
}

// Keeps the box's handle so that DropWaitingSkinWork can remove it unanswered. The number passed
// to the callback is ignored: whatever the answer, whenAnswered runs.
void CAudioPluginSkinGUI::OpenSkinError(const char* message, std::function<void()> whenAnswered)
{
    recoveryBox = Platform::OpenMessageBox(GetSkinErrorOwner(), message, kErrorCaption,
                                           Platform::Mb::IconError,
                                           [whenAnswered = std::move(whenAnswered)](int)
                                           { whenAnswered(); });
}

void CAudioPluginSkinGUI::DropWaitingSkinWork()
{
    // Discarded first, so that a recovery still queued cannot open another box after the present
    // one is destroyed.
    recoveryInvoker->DiscardPending();
    // The user may have answered already, which leaves a handle without a window behind it.
    if (Platform::IsWindow(recoveryBox))
        Platform::DestroyWindow(recoveryBox);
    recoveryBox = Platform::kNoWindow;
    skinWidget.GetLoadingReports().Cancel();
}

bool CAudioPluginSkinGUI::AskForSkinFile(const char* title, const char* initialPath,
                                         Core::CCharString& chosen)
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.AddFilter(kSkinFilesFilterName, kSkinFilesPattern);
    dialog.SetTitle(title);
    if (initialPath != nullptr && *initialPath != '\0')
        dialog.SetFileName(initialPath);
    char* result = nullptr;
    const bool isChosen = dialog.Run(&skinWidget, &result);
    // Takes over the returned array before the test, so that it is freed on a refusal too. In that
    // case chosen keeps its old value.
    const std::unique_ptr<char[]> owned(result);
    if (!isChosen || !owned)
        return false;
    chosen = owned.get();
    return true;
}

// Goes through the widget's own invoker, so it fails while the widget has no window.
bool CAudioPluginSkinGUI::PostSkinReload()
{
    return PostToGUIThread(skinWidget.GetThreadInvoker(), &CAudioPluginSkinGUI::RunScheduledReload);
}

// The recovery invoker is first attached to the calling thread, and the recovery will run on that
// thread. It does not depend on the skin's window, which a failed build may not have created.
bool CAudioPluginSkinGUI::PostSkinRecovery()
{
    return recoveryInvoker->AttachToCurrentThread() &&
           PostToGUIThread(*recoveryInvoker, &CAudioPluginSkinGUI::RunSkinRecovery);
}

bool CAudioPluginSkinGUI::RunOnGUIThread(const std::function<void()>& work)
{
    System::IThreadInvoker& widgetInvoker = skinWidget.GetThreadInvoker();
    // The caller is already on a thread that may do the work, so it is told to run it itself.
    if (widgetInvoker.IsInvokerThread() || recoveryInvoker->IsInvokerThread())
        return false;
    // Holds a mere reference to the work. That is enough because the command lives on this stack
    // and both invokers are waited for. The second is tried only when the first refused, so the
    // work runs once.
    class CWork final : public Core::ICommand
    {
    public:
        explicit CWork(const std::function<void()>& work) : work(work) {}
        void Execute() override { work(); }

    private:
        const std::function<void()>& work;
    } command(work);
    // An invoker without a window refuses: nothing of the editor's can wait on that thread then.
    return widgetInvoker.InvokeAndWait(&command, false) ||
           recoveryInvoker->InvokeAndWait(&command, false);
}

bool CAudioPluginSkinGUI::PostToGUIThread(System::IThreadInvoker& invoker,
                                          void (CAudioPluginSkinGUI::*method)())
{
    // A refused post (for the skin widget's invoker: no window yet) leaves the command with the
    // caller.
    auto command = std::make_unique<Core::TCommand<CAudioPluginSkinGUI>>(this, method);
    if (!invoker.Post(command.get(), true))
        return false;
    // Ownership passed to the invoker with the successful post. The command may have run and been
    // deleted by now; release only forgets the pointer and does not touch the object.
    static_cast<void>(command.release());
    return true;
}

// Model activation

void CAudioPluginSkinGUI::DeactivateModel()
{
    const Core::CScopedLock guard(&lock);
    System::IThreadInvoker& invoker = skinWidget.GetThreadInvoker();
    // Without a window, or on its thread, the change is made at once; otherwise it is posted.
    if (!HasWindow() || invoker.IsInvokerThread())
    {
        DeactivateModelNow();
        return;
    }
    // Stops the proxy updates at once, as the posted part may run much later. DeactivateModelNow
    // turns them on again after it has disabled the model.
    skinWidget.GetSkinData().GetSkinModel()->EnableProxyUpdates(false);
    // The pointer names a virtual method, so an override in a derived editor is the one that runs.
    static_cast<void>(invoker.Post(
        new Core::TCommand<CAudioPluginSkinGUI>(this, &CAudioPluginSkinGUI::DeactivateModelNow),
        true));
}

void CAudioPluginSkinGUI::ReactivateModel()
{
    const Core::CScopedLock guard(&lock);
    System::IThreadInvoker& invoker = skinWidget.GetThreadInvoker();
    if (!HasWindow() || invoker.IsInvokerThread())
    {
        ReactivateModelNow();
        return;
    }
    static_cast<void>(invoker.Post(
        new Core::TCommand<CAudioPluginSkinGUI>(this, &CAudioPluginSkinGUI::ReactivateModelNow),
        true));
}

void CAudioPluginSkinGUI::DeactivateModelNow()
{
    const Core::CScopedLock guard(&lock);
    AppEngine::ISkinModel& model = *skinWidget.GetSkinData().GetSkinModel();
    // Disabled before the proxy updates resume, so that the resumed updates meet a model that is
    // already off.
    model.SetEnabled(false);
    model.EnableProxyUpdates(true);
}

void CAudioPluginSkinGUI::ReactivateModelNow()
{
    const Core::CScopedLock guard(&lock);
    // The window may have gone between the post and this call; the model then stays disabled.
    skinWidget.GetSkinData().GetSkinModel()->SetEnabled(skinWidget.GetNativeHandle() !=
                                                        Platform::kNoWindow);
}

// GUI state

bool CAudioPluginSkinGUI::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The protected virtual that does the writing is not const, so that derived editors can
    // override one pair of methods for both directions; the cast bridges the const interface.
    return const_cast<CAudioPluginSkinGUI*>(this)->SerializeGUIState(stream);
}

bool CAudioPluginSkinGUI::SerializeGUIState(Serialization::IWriteDataStream& stream)
{
    return skinChoice.SerializeGUIState(stream);
}

bool CAudioPluginSkinGUI::DeSerializeGUIState(Serialization::IReadDataStream& stream)
{
    return skinChoice.DeSerializeGUIState(stream);
}

bool CAudioPluginSkinGUI::DeSerialize(Serialization::IReadDataStream& stream)
{
    const Core::CScopedLock guard(&lock);
    System::IThreadInvoker& invoker = skinWidget.GetThreadInvoker();
    // With no window, or on its thread, the record and the skin's state can be read straight into
    // the widget.
    if (!HasWindow() || invoker.IsInvokerThread())
    {
        static_cast<void>(DeSerializeGUIState(stream));
        return true;
    }
    auto posted = std::make_unique<CTempState>(*this, connections.customPropertyInitFactory);
    // Copies, not references, because the read below overwrites the skin choice's own values.
    const Core::CCharString previousPath(skinChoice.GetSkinFilePath());
    const double previousZoom = skinChoice.GetZoom();
    const bool previousFlag = skinChoice.IsUsingDefaultSkin();
    // The record is read now; the skin, which belongs to the GUI thread, is left alone.
    postedStateReader = std::make_unique<CSkinStateReader>(skinWidget, posted->modelState);
    // While set, HasWindow answers false and GetSkinState hands out the reader, so the record's
    // skin part lands in the posted command instead of the widget.
    isReadingPostedState = true;
    static_cast<void>(DeSerializeGUIState(stream));
    isReadingPostedState = false;
    postedStateReader.reset();
    // One difference is enough: the same file with the zoom changed from 1.0 to 1.25 still asks
    // for a load.
    posted->isSkinChoiceChanged = skinChoice.IsUsingDefaultSkin() != previousFlag ||
                                  skinChoice.GetSkinFilePath().Differs(previousPath) ||
                                  skinChoice.GetZoom() != previousZoom;
    static_cast<void>(invoker.Post(posted.release(), true));
    return true;
}

void CAudioPluginSkinGUI::ApplyPostedState(CTempState& state)
{
    const Core::CScopedLock guard(&lock);
    // The skin is loaded before the state is applied, since the state belongs to the newly chosen
    // skin. The window is checked again because it may have closed while the command waited.
    if (state.isSkinChoiceChanged && HasWindow())
        static_cast<void>(skinChoice.LoadSkin());
    skinWidget.ApplyState(state.modelState);
}

Serialization::ISerializable& CAudioPluginSkinGUI::GetSkinState()
{
    if (isReadingPostedState && postedStateReader)
        return *postedStateReader;
    return skinWidget;
}

// Presets and the modified state

void CAudioPluginSkinGUI::SetSkinFile(const char* path)
{
    const char* const text = path != nullptr ? path : "";
    // Both sides normalised: a path stored as given still equals its other spellings.
    Core::CCharString normalised(text);
    System::NormalizePath(normalised);
    Core::CCharString current(skinChoice.GetSkinFilePath());
    System::NormalizePath(current);
    if (normalised.Equals(current))
        return;
    // The choice is changed before the mark and the history step, so that the recorded step
    // contains the new path.
    skinChoice.SetSkinFilePath(text);
    skinChoice.SetUsingDefaultSkin(false);
    SetModified(true);
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::SetModified(bool modified)
{
    // Listeners hear of real changes only; setting the same value again is silent.
    if (isModified == modified)
        return;
    isModified = modified;
    modifiedEvent.Notify();
    // Whether the preset can be reverted follows the mark at once, not only at the next refresh.
    UpdateRevertEnabled();
}

void CAudioPluginSkinGUI::RunChangeNotification()
{
    skinWidget.modelChangeForwarder.Execute();
    skinWidget.changeIncrement.Execute();
}

void CAudioPluginSkinGUI::OnModelChanged()
{
    // A change marks the preset only when it comes while the skin is captured, and not from an
    // undo or a preset load. The host is told of the change in all these cases.
    if (skinWidget.GetSkinData().IsCaptured() && !IsHistoryBusy() && !isLoadingPreset &&
        !isModified)
        SetModified(true);
    guiChangedEvent.Notify();
}

void CAudioPluginSkinGUI::OnKeptValueChanged()
{
    guiChangedEvent.Notify();
}

void CAudioPluginSkinGUI::OnGestureEnded()
{
    // Compared with the count saved by a load, so changes made before that load do not mark the
    // new preset: with 3 saved, a count of 3 leaves it unmarked and 4 marks it. The saved count
    // serves one gesture, then returns to 0.
    if (!isLoadingPreset && skinWidget.GetChangeCount() > savedChangeCount && !isModified)
        SetModified(true);
    savedChangeCount = 0;
}

// Undo history

bool CAudioPluginSkinGUI::HasHistory() const
{
    return connections.historyManager != nullptr;
}

// While the history restores a state, the resulting changes must neither mark the preset nor
// record new steps.
bool CAudioPluginSkinGUI::IsHistoryBusy() const
{
    return connections.historyManager != nullptr && connections.historyManager->IsRestoring();
}

void CAudioPluginSkinGUI::RecordHistoryStep()
{
    if (connections.historyManager != nullptr && !connections.historyManager->IsRestoring())
        static_cast<void>(connections.historyManager->SaveState());
}

void CAudioPluginSkinGUI::UpdateHistoryStep()
{
    if (connections.historyManager != nullptr && !connections.historyManager->IsRestoring())
        static_cast<void>(connections.historyManager->UpdateState());
}

void CAudioPluginSkinGUI::RequestHistoryStep()
{
    const Core::CScopedLock guard(&lock);
    if (!HasWindow() || connections.historyManager == nullptr ||
        connections.historyManager->IsRestoring())
        return;
    // RecordHistoryStep tests the history again when it runs, because it may be gone or restoring
    // by then.
    static_cast<void>(skinWidget.GetThreadInvoker().Post(
        new Core::TCommand<CAudioPluginSkinGUI>(this, &CAudioPluginSkinGUI::RecordHistoryStep),
        true));
}

} // namespace Mirren::Audio::Plugin
