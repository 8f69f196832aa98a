// The windowed widget that shows one skin: it owns the skin data and model, the skin reader and
// the UI factory, paces the model with its timers and invokers, loads a skin from a file or a
// text, starts it with its window and stops it with it, and keeps the model's values across
// reloads as the GUI state.
#pragma once

#include "Mirren/AppEngine/GUISkinData.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/SkinLoadingReportQueue.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "Mirren/AppEngine/SkinWidget.h"
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/ResourcesManagerProxy.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/ThreadInvokerSerializer.h"
#include "Mirren/System/ThreadedTimer.h"
#include "Mirren/System/TimerSerializer.h"

#include <atomic>
#include <cstdint>

namespace Mirren::Serialization
{
class IHistoryManager;
} // namespace Mirren::Serialization

namespace Mirren::AppEngine
{

// The drawer of a skin's background: it stands in for one replaceable graphics and relays its
// redraw requests and size changes. Without graphics it draws nothing and measures 0 x 0.
// GUI thread only.
class GraphicsWrapper final : public virtual Graphics::I2DGraphics
{
public:
    GraphicsWrapper() = default;
    GraphicsWrapper(const GraphicsWrapper&) = delete;
    GraphicsWrapper& operator=(const GraphicsWrapper&) = delete;
    // Unhooks the graphics held, which it does not delete (the owner replaces it first).
    ~GraphicsWrapper() override;

    // Holds graphics (may be null) and returns the one held before, which the caller deletes.
    Graphics::I2DGraphics* Replace(Graphics::I2DGraphics* graphics);
    [[nodiscard]] Graphics::I2DGraphics* GetHeld() const { return held; }

    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    void SetSize(const Core::C2DSize& size) override;
    [[nodiscard]] Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvents() override
    {
        return redrawEvents;
    }
    [[nodiscard]] bool IsTransparent() override;
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;
    void SetScaleFactor(double scale) override;

private:
    void OnHeldRedraw(const Core::C2DRectangle& area) { redrawEvents.Notify(area); }
    void OnHeldSizeChanged() { sizeEvents.Notify(); }

    Graphics::I2DGraphics* held = nullptr;
    Core::TArgEventProvider<const Core::C2DRectangle&> redrawEvents;
    Core::CEventProvider sizeEvents;
    Core::TArgCommand<GraphicsWrapper, const Core::C2DRectangle&> redrawRelay{
        this, &GraphicsWrapper::OnHeldRedraw};
    Core::TCommand<GraphicsWrapper> sizeRelay{this, &GraphicsWrapper::OnHeldSizeChanged};
};

// The mouse handler in front of a skin's root: a right click (or a left click with the control
// key) runs the skin's right-click command, else the default one. Other events pass on.
class CSkinWidgetMouseTarget final : public GUI::CMouseTarget
{
public:
    explicit CSkinWidgetMouseTarget(GUI::IMouseTarget* next) : CMouseTarget(next) {}
    CSkinWidgetMouseTarget(const CSkinWidgetMouseTarget&) = delete;
    CSkinWidgetMouseTarget& operator=(const CSkinWidgetMouseTarget&) = delete;

    void OnLeftClick(const GUI::IMouseEvent& event) override;
    void OnRightClick(const GUI::IMouseEvent& event) override;

    // Deletes the command held so far when it is owned and differs from command.
    void SetSkinCommand(Core::ICommand* command, bool owned);
    [[nodiscard]] Core::ICommand* GetSkinCommand() const { return skinCommand.GetObject(); }
    // The owner's command for skins that set none (the plug-in's menu, not owned).
    Core::TOwnership<Core::ICommand> defaultCommand{nullptr, true};

private:
    Core::TOwnership<Core::ICommand> skinCommand{nullptr, true};
};

// The light widget a skin's UI is built into: its drawer is the background wrapper and its mouse
// handler the skin's right-click target.
class CInternalSkinLightWidget final : public GUI::CLightWidget
{
public:
    CInternalSkinLightWidget();
    CInternalSkinLightWidget(const CInternalSkinLightWidget&) = delete;
    CInternalSkinLightWidget& operator=(const CInternalSkinLightWidget&) = delete;
    ~CInternalSkinLightWidget() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseTarget; }
    [[nodiscard]] GraphicsWrapper& GetWrapper() { return graphics; }
    [[nodiscard]] CSkinWidgetMouseTarget& GetSkinMouseTarget() { return mouseTarget; }

private:
    GraphicsWrapper graphics;
    CSkinWidgetMouseTarget mouseTarget;
};

// What a skin declares about itself (the SKIN element's attributes).
struct CSkinInformation
{
    Core::CCharString author;
    Core::CCharString name;
    Core::CCharString comment;
    Core::CCharString languageVersion;
    Core::CCharString engineVersion;
    bool showWarnings = true;
    bool showInfo = false;
    bool showMessages = true;
    Core::CCharString logFilePath;
};

namespace Detail
{
// Holds the internal light widget ahead of the adapter base that hosts it.
struct CInternalSkinLightWidgetHolder
{
    CInternalSkinLightWidget internalWidget;
};
} // namespace Detail

// GUI thread only, except where a member says otherwise.
class CGUISkinWidget : private Detail::CInternalSkinLightWidgetHolder,
                       public GUI::CLightWidgetAdapter,
                       public virtual ISkinWidget,
                       public virtual Serialization::ISerializable
{
public:
    // modelContext (may be null) goes to the skin model.
    explicit CGUISkinWidget(DataModel::Objects::IPostCreateCallBackFactory* modelContext = nullptr);
    CGUISkinWidget(const CGUISkinWidget&) = delete;
    CGUISkinWidget& operator=(const CGUISkinWidget&) = delete;
    ~CGUISkinWidget() override;

    [[nodiscard]] virtual const char* GetAuthor() const { return information.author.c_str(); }
    [[nodiscard]] virtual const char* GetComment() const { return information.comment.c_str(); }
    [[nodiscard]] virtual const char* GetName() const { return information.name.c_str(); }
    [[nodiscard]] virtual const char* GetLanguageVersion() const
    {
        return information.languageVersion.c_str();
    }
    [[nodiscard]] virtual const char* GetEngineVersion() const
    {
        return information.engineVersion.c_str();
    }
    [[nodiscard]] virtual Core::IEventProvider& GetOpacityChangedEventProvider()
    {
        return opacityChangedEvent;
    }

    // Creates the widget's child window in the parent window.
    bool Create(Platform::WindowHandle parent);
    // Loads a skin from a file (fromFile) or from markup; true on success. A failed load
    // unloads what it built. With a window the skin starts at once.
    bool Load(const char* source, double zoom, bool fromFile);
    bool LoadFile(const char* path, double zoom) { return Load(path, zoom, true); }
    // The pre-pass alone: the skin model's exposure, or null on failure.
    [[nodiscard]] const ISkinModelExposure* PreParse(const char* path);
    // Whether this file (byte for byte) is loaded at this zoom.
    [[nodiscard]] bool IsLoaded(const char* path, double zoom) const;
    // Stop, Unload, and forget the loaded file.
    void Close();
    void Start();
    void Stop();
    void Unload();
    [[nodiscard]] int32_t GetChangeCount() const { return changeCount.load(); }
    [[nodiscard]] Core::IEventProvider& GetModelChangedEventProvider() { return modelChangedEvent; }
    void SetDefaultScale(double scale) { skinData.SetDefaultScale(scale); }
    void SetModelContext(DataModel::Objects::IPostCreateCallBackFactory* context);
    // The default right-click command (owned: deleted when replaced or with the widget).
    void SetDefaultRightClickCommand(Core::ICommand* command, bool owned);
    // Reads a GUI state stream into state (see DeSerialize); true.
    bool ReadState(Serialization::IReadDataStream& reader, CModelState& state);
    // Loads state into the skin model without counting it as a change.
    void ApplyState(CModelState& state);

    [[nodiscard]] CGUISkinData& GetSkinData() { return skinData; }
    // The skins' builder: its handler holds the custom elements and the model factory the
    // custom action types of the skins this widget loads.
    [[nodiscard]] CSkinUIFactory& GetUIFactory() { return factory; }
    [[nodiscard]] CInternalSkinLightWidget& GetInternalLightWidget() { return internalWidget; }
    [[nodiscard]] const CModelState& GetKeptState() const { return keptState; }
    [[nodiscard]] CoreUtilities::CMemMessageLog& GetMessageLog() { return messageLog; }
    // The loading reports of this widget's skins, opened after their load over the widget's
    // top-level window; the widget's window takes those still waiting or open with it, and an
    // owner whose editor closes without that window cancels them itself.
    [[nodiscard]] CSkinLoadingReportQueue& GetLoadingReports() { return loadingReports; }
    // A variable ($name$) every later load of a skin sees.
    void SetSkinVariable(const char* name, const char* value)
    {
        factory.GetHandler().GetModelFactory().SetConstant(name, value);
    }
    [[nodiscard]] System::CThreadInvokerSerializer& GetModelThread() { return modelThread; }
    [[nodiscard]] System::CTimerSerializer& GetTimerSerializer() { return timerSerializer; }
    [[nodiscard]] System::CThreadedTimer& GetThreadedTimer() { return threadedTimer; }

    // ISkinWidget
    [[nodiscard]] bool IsLoaded() const override { return !loadedFile.IsEmpty(); }
    [[nodiscard]] Core::IEventProvider& GetLoadedChangedEvent() override { return loadedEvent; }
    [[nodiscard]] GUI::IWidget* GetSystemWidget() override { return this; }
    [[nodiscard]] GUI::ILightWidget* GetLightWidget() override { return &internalWidget; }
    void SetAuthor(const char* text) override { information.author = text; }
    void SetComment(const char* text) override { information.comment = text; }
    void SetName(const char* text) override { information.name = text; }
    void SetLanguageVersion(const char* text) override { information.languageVersion = text; }
    void SetEngineVersion(const char* text) override { information.engineVersion = text; }
    void SetShowInfo(bool show) override { information.showInfo = show; }
    void SetShowWarnings(bool show) override { information.showWarnings = show; }
    void SetShowMessages(bool show) override { information.showMessages = show; }
    void SetLogFilePath(const char* path) override { information.logFilePath = path; }
    [[nodiscard]] ISkinUI* GetSkinUI() override { return &skinData; }
    void SetRefreshPriority(int priority) override;
    [[nodiscard]] bool IsAlive() const override { return skinData.IsAlive(); }
    [[nodiscard]] Core::IEventProvider& GetAliveChangedEventProvider() override
    {
        return skinData.GetAliveChangedEventProvider();
    }
    void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
    void SetWindowOpacity(double opacity) override;
    [[nodiscard]] double GetWindowOpacity() const override;
    using ISkinWidget::SetRightClickCommand;
    void SetRightClickCommand(Core::ICommand* command, bool owned) override;
    [[nodiscard]] Core::ICommand* GetRightClickCommand() const override;

    // The GUI state: "version" 2 and the kept model state as "state".
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& writer) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& reader) override;

    // Window events.
    bool OnCreate(const GUI::IWindowCreateEvent& event) override;
    void OnDestroy(const GUI::IEvent& event) override;
    // The widget moved to another top-level window: that window takes the skin's opacity, and
    // what the skin left to open now has a place to open in.
    void OnOwnerChange(const GUI::IEvent& event) override;

    // Run by the plug-in GUI after a preset load, in this order, and handed to the plug-in
    // objects it registers in the skin model.
    Core::TCommand<CGUISkinWidget> modelChangeForwarder{this, &CGUISkinWidget::ForwardModelChange};
    Core::TCommand<CGUISkinWidget> changeIncrement{this, &CGUISkinWidget::IncrementChanges};
    // Set by the owner (the plug-in's undo history); a gesture that changed persistent values
    // records a step in it. A gesture's begin first takes into the history's current step what
    // changed since that step was recorded (the host's changes, UpdateState), so that the step
    // the gesture records holds only the gesture's own changes.
    Serialization::IHistoryManager* gestureFilter = nullptr;
    Core::CEventProvider gestureEndedEvent;

private:
    void ForwardModelChange();
    void IncrementChanges() { changeCount.fetch_add(1); }
    void OnGestureBegin();
    void OnGestureEnd();
    void NotifyModelChanged() { modelChangedEvent.Notify(); }
    void RegisterEngineObjects();
    void ReportLoad(const char* skinPath);
    void RemoveModelListeners();
    void RunOpenList();
    [[nodiscard]] Platform::WindowHandle GetTopWindow() const;

    GUI::CResourcesManagerProxy resources;
    CoreUtilities::CMemMessageLog messageLog;
    CSkinLoadingReportQueue loadingReports{[this] { return GetTopWindow(); }};
    Core::TCommand<CGUISkinWidget> gestureBegin{this, &CGUISkinWidget::OnGestureBegin};
    Core::TCommand<CGUISkinWidget> gestureEnd{this, &CGUISkinWidget::OnGestureEnd};
    std::atomic<int32_t> changeCount{0};
    CSkinInformation information;
    Core::CEventProvider modelChangedEvent;
    Core::CEventProvider opacityChangedEvent;
    Core::CEventProvider loadedEvent;
    System::CThreadedTimer threadedTimer;
    System::CTimerSerializer timerSerializer;
    System::CThreadInvokerSerializer modelThread;
    CGUISkinData skinData;
    CSkinParser parser;
    CSkinUIFactory factory;
    Core::CCharString preParsedFile;
    Core::CCharString loadedFile;
    double loadedZoom = 0.0;
    double windowOpacity = 1.0;
    bool topWindowWasLayered = false;
    bool areModelListenersOn = false;
    mutable CModelState keptState;
};

} // namespace Mirren::AppEngine
