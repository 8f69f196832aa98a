/*
 * Runs one skin inside a native widget, from parsing to teardown. Load builds the skin, and once
 * there is a native window Start opens what the skin left to open, hooks the model's change event
 * and switches the timers on; Stop reverses that and Unload deletes what was built. The kept state
 * links one run to the next: Stop and Serialize fill it from the live model, and Load hands it to
 * the parser. Persistent changes are counted between the begin and end of the skin's capture, and
 * a count above zero makes the gesture one history step.
 */
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinLoadingReport.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/ResourcesManager.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/TypedObjectLookup.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Platform/Styles.h"

#include <cmath>

namespace Mirren::AppEngine
{

namespace
{

constexpr int kModelRefreshTimeMs = 50;
constexpr int32_t kGUIStateVersion = 2;
constexpr const char* kModelThreadObjectId = "mirrenUI.model_thread";
constexpr const char* kWidgetObjectId = "mirrenUI.widget";

// A dynamic object that answers one interface with a borrowed object.
template<class T>
Runtime::IDynamicObject* MakeBorrowingObject(T* object, const char* interfaceId)
{
    // The false marks the object as not owned, so the dictionary entry can go without deleting it.
    // T has to be the very interface that interfaceId names; the callers spell it out so that
    // their pointer is converted to that base before it is stored.
    auto* const dynamicObject = new Runtime::CDynamicObject();
    (void)dynamicObject->AddSubObject(new Core::TOwnership<T>(object, false), interfaceId);
    return dynamicObject;
}

} // namespace

// GraphicsWrapper

GraphicsWrapper::~GraphicsWrapper()
{
    (void)Replace(nullptr);
}

Graphics::I2DGraphics* GraphicsWrapper::Replace(Graphics::I2DGraphics* graphics)
{
    // The relays move with the graphics: they leave the old one before it is handed back, so the
    // caller can delete it without a listener of this wrapper left on it. The swap itself raises
    // neither a redraw nor a size event.
    Graphics::I2DGraphics* const previous = held;
    if (previous != nullptr)
    {
        previous->GetRedrawEvents().RemoveListener(redrawRelay);
        previous->GetSizeEvents().RemoveListener(sizeRelay);
    }
    held = graphics;
    if (held != nullptr)
    {
        held->GetRedrawEvents().AddListener(redrawRelay);
        held->GetSizeEvents().AddListener(sizeRelay);
    }
    return previous;
}

void GraphicsWrapper::Draw(Graphics::IDrawSurface& surface)
{
    if (held != nullptr)
        held->Draw(surface);
}

bool GraphicsWrapper::HitTest(const Core::C2DPoint& point)
{
    return held != nullptr && held->HitTest(point);
}

bool GraphicsWrapper::SetOpacity(double alpha)
{
    return held != nullptr && held->SetOpacity(alpha);
}

Core::C2DSize GraphicsWrapper::GetSize() const
{
    return held != nullptr ? held->GetSize() : Core::C2DSize{};
}

void GraphicsWrapper::SetSize(const Core::C2DSize& size)
{
    if (held != nullptr)
        held->SetSize(size);
}

bool GraphicsWrapper::IsTransparent()
{
    // Without graphics nothing is painted, so the area has to count as see-through for what lies
    // behind it to be drawn.
    return held == nullptr || held->IsTransparent();
}

void GraphicsWrapper::ExcludeOpaqueArea(Graphics::IDrawSurface& surface,
                                        const Core::C2DPoint& origin,
                                        const Core::C2DRectangle& area)
{
    if (held != nullptr)
        held->ExcludeOpaqueArea(surface, origin, area);
}

void GraphicsWrapper::SetScaleFactor(double scale)
{
    if (held != nullptr)
        held->SetScaleFactor(scale);
}

// CSkinWidgetMouseTarget

void CSkinWidgetMouseTarget::OnLeftClick(const GUI::IMouseEvent& event)
{
    // A left click without the control key runs no command here.
    if (event.IsModifierDown(GUI::ModifierKey::kCtrl))
        OnRightClick(event);
}

void CSkinWidgetMouseTarget::OnRightClick(const GUI::IMouseEvent& /*event*/)
{
    // The fallback is looked up at each click, so a default set after the skin was loaded still
    // takes effect. With neither command set the click does nothing.
    if (Core::ICommand* const command = skinCommand.GetObject())
        command->Execute();
    else if (Core::ICommand* const fallback = defaultCommand.GetObject())
        fallback->Execute();
}

void CSkinWidgetMouseTarget::SetSkinCommand(Core::ICommand* command, bool owned)
{
    skinCommand.Reset(command, owned);
}

// CInternalSkinLightWidget

CInternalSkinLightWidget::CInternalSkinLightWidget()
    : mouseTarget(&CLightWidget::GetMouseHandler())
{
    // Done here and not left to the base: GetGraphics returns a member, which does not exist yet
    // while the base constructor runs.
    ConnectGraphics();
}

CInternalSkinLightWidget::~CInternalSkinLightWidget()
{
    // Must happen in this body, while the wrapper member is still alive; the base destructor runs
    // after it is gone.
    DisconnectGraphics();
}

// CGUISkinWidget

CGUISkinWidget::CGUISkinWidget(DataModel::Objects::IPostCreateCallBackFactory* modelContext)
    : CLightWidgetAdapter(&internalWidget, 0),
      resources(GUI::CResourcesManager::GetInstance()),
      threadedTimer(&GetThreadInvoker(), false),
      timerSerializer(&GetTimerProvider(), false),
      modelThread(&GetThreadInvoker(), &timerSerializer, kModelRefreshTimeMs),
      skinData(&timerSerializer, &modelThread, nullptr, modelContext, &messageLog),
      parser(&messageLog),
      factory(&messageLog, &parser, this, &resources, nullptr),
      keptState(modelContext)
{
    // The skin data was built with a null parent, so it inherits no invoker and no report queue.
    // Both are set before any load can create skins inside this one.
    skinData.SetGUIThreadInvoker(&GetThreadInvoker());
    skinData.SetLoadingReports(&loadingReports);
    // The skin merges its controls' captures, so these two run on the first begin and the last
    // end, not once per control.
    skinData.GetBeginCaptureEvent().AddListener(gestureBegin);
    skinData.GetEndCaptureEvent().AddListener(gestureEnd);
}

CGUISkinWidget::~CGUISkinWidget()
{
    // The gesture listeners go first, so that a capture released by the unload cannot record a
    // history step from a widget being destroyed.
    skinData.GetBeginCaptureEvent().RemoveListener(gestureBegin);
    skinData.GetEndCaptureEvent().RemoveListener(gestureEnd);
    Unload();
    // The wrapper never deletes what it holds, so the last background is taken out and deleted
    // here, after the skin that was drawn over it.
    delete internalWidget.GetWrapper().Replace(nullptr);
}

bool CGUISkinWidget::Create(Platform::WindowHandle parent)
{
    // The parent handle must belong to a widget of this GUI library; for a foreign window the
    // lookup gives null and the result is false.
    GUI::IWidget* const parentWidget = GUI::GetWidgetForWindow(parent);
    return parentWidget != nullptr && CreateInParent(parentWidget);
}

void CGUISkinWidget::RegisterEngineObjects()
{
    // Runs at each load because unloading a skin clears the model. Removing both ids first keeps a
    // load that follows another without an unload from adding them twice.
    IAppObjectsDictionary& objects = skinData.GetSkinModel()->GetObjects();
    skinData.GetSkinModel()->RemoveObject(kModelThreadObjectId);
    skinData.GetSkinModel()->RemoveObject(kWidgetObjectId);
    (void)objects.AddObject(kModelThreadObjectId,
                            MakeBorrowingObject<Core::IRefreshTime>(
                                &modelThread, Core::IRefreshTime::kInterfaceId),
                            true);
    (void)objects.AddObject(kWidgetObjectId,
                            MakeBorrowingObject<GUI::IWidget>(this, Runtime::kWidgetInterfaceId),
                            true);
}

bool CGUISkinWidget::Load(const char* source, double zoom, bool fromFile)
{
    // Read before loadedFile is cleared, because IsLoaded is derived from it. The event at the end
    // fires only when the answer changes: replacing one loaded skin by another is silent, while a
    // failed load after a good one notifies.
    const bool wasLoaded = IsLoaded();
    preParsedFile.Clear();
    loadedFile.Clear();
    loadedZoom = 0.0;
    RegisterEngineObjects();
    skinData.SetZoom(zoom);
    bool ok = fromFile ? factory.ParseSkinFile(source, &keptState)
                       : factory.ParseSkinString(source, &keptState);
    // A parse that returns true still fails the load when it logged an error. The count covers
    // this load alone, since the log is emptied after each load and pre-parse.
    ok = ok && messageLog.GetCount(Core::kMessageTypeError) == 0;
    skinData.GetSkinModel()->SetEnabled(true);
    // Has to come before the log is cleared, which it reads. Markup has no path, so null is passed
    // for it.
    ReportLoad(fromFile ? source : nullptr);
    messageLog.Clear();
    resources.Trim();
    parser.ResetElementHandlers();
    factory.Reset();
    if (ok)
    {
        // Set before Start, so that the skin already counts as loaded while it starts. For markup,
        // loadedFile holds the text itself. Without a window the start is left to OnCreate.
        loadedZoom = zoom;
        loadedFile = source != nullptr ? source : "";
        if (GetNativeHandle() != Platform::kNoWindow)
            Start();
    }
    else
    {
        Unload();
    }
    if (wasLoaded != IsLoaded())
        loadedEvent.Notify();
    return ok;
}

void CGUISkinWidget::ReportLoad(const char* skinPath)
{
    // The two outputs are independent: a skin can turn its messages off and still have them
    // written to its log file, or the reverse.
    if (information.showMessages)
        loadingReports.Post(messageLog, true, information.showWarnings, information.showInfo,
                            skinPath);
    if (!information.logFilePath.IsEmpty())
        WriteSkinLoadingReport(messageLog, information.logFilePath.c_str(),
                               information.showWarnings, information.showInfo, skinPath);
}

const ISkinModelExposure* CGUISkinWidget::PreParse(const char* path)
{
    preParsedFile.Clear();
    const bool ok = factory.PreParseSkinFile(path) &&
                    messageLog.GetCount(Core::kMessageTypeError) == 0;
    ReportLoad(path);
    messageLog.Clear();
    if (!ok)
        return nullptr;
    // Remembered only on success. The returned exposure belongs to the skin model, so the caller
    // must not delete it.
    preParsedFile = path;
    return &skinData.GetSkinModel()->GetRequiredIds();
}

bool CGUISkinWidget::IsLoaded(const char* path, double zoom) const
{
    // The zoom is compared exactly: a skin loaded at 1.0 does not match a request for 1.25, or
    // even for 1.0001.
    return zoom == loadedZoom && path != nullptr && loadedFile == path;
}

void CGUISkinWidget::Close()
{
    // Stop comes before Unload because it captures the model's values into keptState, which the
    // next Load passes to the parser; Unload clears the model.
    const bool wasLoaded = IsLoaded();
    Stop();
    Unload();
    preParsedFile.Clear();
    loadedFile.Clear();
    loadedZoom = 0.0;
    if (wasLoaded)
        loadedEvent.Notify();
}

void CGUISkinWidget::Start()
{
    // A second call does nothing, so Load and OnCreate may both call this without knowing of each
    // other.
    if (skinData.IsAlive())
        return;
    ISkinModel& model = *skinData.GetSkinModel();
    model.SetEnabled(true);
    skinData.GetWidgetOpenList()->SetOpen(true);
    RunOpenList();
    // The flag keeps each listener hooked once. A double changeIncrement would count every change
    // twice and would survive the single removal in RemoveModelListeners.
    if (!areModelListenersOn)
    {
        // The model has one change event: every value the skin keeps across reloads.
        model.GetPersistentChangeEvent().AddListener(modelChangeForwarder);
        model.GetPersistentChangeEvent().AddListener(changeIncrement);
        areModelListenersOn = true;
    }
    modelThread.StartDelivery();
    // Priority 0 runs on the widget's own timer provider, so the threaded timer is needed only for
    // other values.
    if (skinData.GetRefreshPriority() != 0)
        threadedTimer.SetEnabled(true);
    timerSerializer.SetEnabled(true);
    modelThread.Execute();
    // Last, so that whoever listens for the alive change finds the model enabled, the listeners
    // hooked and the timers running.
    skinData.SetAlive(true);
}

void CGUISkinWidget::RunOpenList()
{
    // Runs the list only if it is also a command. The result is dropped, as OnOwnerChange runs the
    // list again when the widget gets to another top-level window.
    if (auto* const list = dynamic_cast<Core::TIReturnCommand<bool>*>(skinData.GetWidgetOpenList()))
        (void)list->Execute();
}

void CGUISkinWidget::Stop()
{
    if (!skinData.IsAlive())
        return;
    // What the user was doing ends with the skin (a text box's focus, a drag, a wheel's turn
    // waiting for its timer): its controls end their gestures while the window still exists, so
    // that the host hears each edit's end and a change made in it is recorded as a step.
    skinData.EndOpenCaptures();
    ISkinModel& model = *skinData.GetSkinModel();
    // Without a native window keptState is left as it was, so the values of the last run with a
    // window are not overwritten.
    if (GetNativeHandle() != Platform::kNoWindow)
    {
        (void)model.CaptureState(keptState, nullptr, false);
        keptState.ResetPropertyCallbacks();
        resources.Trim();
    }
    threadedTimer.SetEnabled(false);
    timerSerializer.SetEnabled(false);
    // The flush precedes StopDelivery and the removal of the listeners, so changes delivered by it
    // are still counted and forwarded.
    modelThread.FlushPending();
    modelThread.StopDelivery();
    RemoveModelListeners();
    skinData.GetWidgetOpenList()->SetOpen(false);
    skinData.GetWidgetOpenList()->Reset();
    // The alive change is announced while the model is still enabled and the native windows still
    // exist; both go only afterwards.
    skinData.SetAlive(false);
    model.SetEnabled(false);
    skinData.DestroySystemObjects();
}

void CGUISkinWidget::Unload()
{
    threadedTimer.SetEnabled(false);
    timerSerializer.SetEnabled(false);
    modelThread.StopDelivery();
    // Queued work could refer to objects about to be deleted, so it is dropped before the skin
    // goes. The second call below drops what was queued during the unload itself.
    modelThread.ClearPending();
    RemoveModelListeners();
    skinData.Unload();
    modelThread.ClearPending();
}

void CGUISkinWidget::RemoveModelListeners()
{
    // Stop and Unload both come here, often one after the other; the flag makes the second call a
    // no-op.
    if (!areModelListenersOn)
        return;
    ISkinModel& model = *skinData.GetSkinModel();
    model.GetPersistentChangeEvent().RemoveListener(modelChangeForwarder);
    model.GetPersistentChangeEvent().RemoveListener(changeIncrement);
    areModelListenersOn = false;
}

void CGUISkinWidget::SetModelContext(DataModel::Objects::IPostCreateCallBackFactory* context)
{
    (void)skinData.GetSkinModel()->SetPropertyInitFactory(context);
    (void)keptState.SetPropertyInitFactory(context);
}

void CGUISkinWidget::SetDefaultRightClickCommand(Core::ICommand* command, bool owned)
{
    internalWidget.GetSkinMouseTarget().defaultCommand.Reset(command, owned);
}

void CGUISkinWidget::SetRefreshPriority(int priority)
{
    // The timer serializer starts out on the widget's own provider and the priority at 0, so an
    // equal value needs no switch.
    if (priority == skinData.GetRefreshPriority())
        return;
    skinData.SetRefreshPriority(priority);
    // The serializer is paused while its provider changes and gets back the state it had, so a
    // stopped skin is not set running by a new priority.
    const bool wasEnabled = timerSerializer.IsEnabled();
    if (wasEnabled)
        timerSerializer.SetEnabled(false);
    if (priority != 0)
    {
        timerSerializer.SetTimerProvider(&threadedTimer);
        // Before the skin is alive only the provider is chosen; Start then switches the threaded
        // timer on.
        if (skinData.IsAlive())
            threadedTimer.SetEnabled(true);
    }
    else
    {
        timerSerializer.SetTimerProvider(&GetTimerProvider());
        threadedTimer.SetEnabled(false);
    }
    if (wasEnabled)
        timerSerializer.SetEnabled(true);
}

void CGUISkinWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
    // The size is taken before the swap, while the old background is still held, and passed on to
    // the new one. Null just removes the background.
    const Core::C2DSize size = GetSize();
    delete internalWidget.GetWrapper().Replace(graphics);
    if (graphics != nullptr)
        graphics->SetSize(size);
}

Platform::WindowHandle CGUISkinWidget::GetTopWindow() const
{
    // The widget's own handle is tested first, so before creation there is no top window and
    // callers skip their window work.
    return GetNativeHandle() != Platform::kNoWindow ? GUI::GetTopLevelWindow(*this)
                                                    : Platform::kNoWindow;
}

void CGUISkinWidget::SetWindowOpacity(double opacity)
{
    // A NaN is no opacity: the window keeps the one it has.
    if (std::isnan(opacity))
        return;
    const double previous = windowOpacity;
    windowOpacity = opacity;
    // Maps 0..1 onto a range that never reaches full transparency: 0 gives 35.5/255, about 0.14,
    // and 0.5 gives 145.5/255, about 0.57. The call is made even for an unchanged value, which
    // OnOwnerChange relies on to bring a new window to the stored opacity; only the event needs a
    // real change.
    if (const Platform::WindowHandle top = GetTopWindow(); top != Platform::kNoWindow)
        GUI::SetOpacityOf(top, static_cast<float>((opacity * 220.0 + 35.5) / 255.0));
    if (opacity != previous)
        opacityChangedEvent.Notify();
}

double CGUISkinWidget::GetWindowOpacity() const
{
    // An existing top window that is not translucent shows the skin fully opaque, whatever value
    // was stored. Without a window the stored value is the answer.
    if (const Platform::WindowHandle top = GetTopWindow();
        top != Platform::kNoWindow && !GUI::IsTranslucent(top))
        return 1.0;
    return windowOpacity;
}

void CGUISkinWidget::SetRightClickCommand(Core::ICommand* command, bool owned)
{
    internalWidget.GetSkinMouseTarget().SetSkinCommand(command, owned);
}

Core::ICommand* CGUISkinWidget::GetRightClickCommand() const
{
    // The cast only reaches the non-const accessor; nothing is modified. The order matches the one
    // a right click uses, and the result is null when neither command is set.
    CSkinWidgetMouseTarget& target =
        const_cast<CInternalSkinLightWidget&>(internalWidget).GetSkinMouseTarget();
    if (Core::ICommand* const command = target.GetSkinCommand())
        return command;
    return target.defaultCommand.GetObject();
}

void CGUISkinWidget::ForwardModelChange()
{
    if (GetNativeHandle() == Platform::kNoWindow)
        return;
    System::IThreadInvoker& invoker = GetThreadInvoker();
    // On the invoker's own thread the event fires at once. From another thread a command is posted
    // instead, so that listeners of modelChangedEvent run on the invoker's thread.
    if (invoker.IsInvokerThread())
        NotifyModelChanged();
    else
        (void)invoker.Post(new Core::TCommand<CGUISkinWidget>(
                               this, &CGUISkinWidget::NotifyModelChanged),
                           true);
}

void CGUISkinWidget::OnGestureBegin()
{
    // The count starts anew for each gesture: three persistent changes before the end leave it at
    // 3 and give one step, none leaves it at 0 and gives no step.
    changeCount.store(0);
    if (gestureFilter != nullptr && !gestureFilter->IsRestoring())
        (void)gestureFilter->UpdateState();
}

void CGUISkinWidget::OnGestureEnd()
{
    if (changeCount.load() == 0 || gestureFilter == nullptr || gestureFilter->IsRestoring())
        return;
    // Listeners hear of the end before the state is saved.
    gestureEndedEvent.Notify();
    (void)gestureFilter->SaveState();
}

bool CGUISkinWidget::ReadState(Serialization::IReadDataStream& reader, CModelState& state)
{
    // An incremental stream may hold only some values, so the state is first filled with the
    // model's current ones and the stream overwrites what it contains. If a full stream has no
    // readable state, the old values are cleared instead of kept.
    if (reader.IsIncremental() && GetNativeHandle() != Platform::kNoWindow)
        (void)skinData.GetSkinModel()->CaptureState(state, reader.GetAttributes(), true);
    if (!reader.ReadObject("state", state) && !reader.IsIncremental())
        state.Clear();
    return true;
}

void CGUISkinWidget::ApplyState(CModelState& state)
{
    ISkinModel& model = *skinData.GetSkinModel();
    const bool wasCounting = areModelListenersOn;
    // Only the counter is unhooked; modelChangeForwarder stays, so the host still hears of the new
    // values. With the count at 2, applying a state leaves it at 2. When the listeners are off
    // nothing is added, which keeps areModelListenersOn true to what is hooked.
    if (wasCounting)
        model.GetPersistentChangeEvent().RemoveListener(changeIncrement);
    (void)model.ApplyState(state);
    if (wasCounting)
        model.GetPersistentChangeEvent().AddListener(changeIncrement);
}

bool CGUISkinWidget::Serialize(Serialization::IWriteDataStream& writer) const
{
    // With a window the live values are captured first, which is why keptState is mutable. Without
    // one, what the last Stop or DeSerialize left there is written.
    if (GetNativeHandle() != Platform::kNoWindow)
        (void)const_cast<CGUISkinData&>(skinData).GetSkinModel()->CaptureState(
            keptState, writer.GetAttributes(), false);
    return writer.WriteInt32("version", kGUIStateVersion) && writer.WriteObject("state", keptState);
}

bool CGUISkinWidget::DeSerialize(Serialization::IReadDataStream& reader)
{
    (void)ReadState(reader, keptState);
    // ApplyState takes a modifiable state, so it gets a copy and keptState stays as it was read.
    CModelState copy(keptState);
    ApplyState(copy);
    return true;
}

bool CGUISkinWidget::OnCreate(const GUI::IWindowCreateEvent& event)
{
    windowOpacity = 1.0;
    const bool isCreated = CLightWidgetAdapter::OnCreate(event);
    // Noted before Start can run and the skin can change the opacity, so that OnDestroy can put
    // the layered style back.
    if (const Platform::WindowHandle top = GetTopWindow(); top != Platform::kNoWindow)
        topWindowWasLayered = GUI::IsTranslucent(top);
    if (isCreated)
    {
        SetAutoFocus(false);
        if (IsLoaded())
            Start();
    }
    return isCreated;
}

void CGUISkinWidget::OnDestroy(const GUI::IEvent& event)
{
    loadingReports.Cancel();
    // Stop needs the native window to capture the model's values, so it runs before the base class
    // handles the destruction.
    Stop();
    if (const Platform::WindowHandle top = GetTopWindow(); top != Platform::kNoWindow)
        GUI::SetExStyleBits(top, Platform::ExStyle::Layered, topWindowWasLayered);
    CLightWidgetAdapter::OnDestroy(event);
}

void CGUISkinWidget::OnOwnerChange(const GUI::IEvent& event)
{
    CLightWidgetAdapter::OnOwnerChange(event);
    if (GetTopWindow() == Platform::kNoWindow)
        return;
    SetWindowOpacity(windowOpacity);
    RunOpenList();
}

} // namespace Mirren::AppEngine
