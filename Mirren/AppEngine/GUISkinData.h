// The runtime object of one loaded skin: its model, and the books on everything the builder made
// for it (windows, widgets, cells, table rows, fonts, connections, open commands), so that it is
// destroyed, disconnected and unloaded as a unit. It merges the gestures of the skin's controls
// into one capture of the whole skin and carries the alive state down a chain of skins.
#pragma once

#include "Mirren/AppEngine/PrivateFontFiles.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/Core/EventProvider.h"

#include <vector>

namespace Mirren::AppEngine
{

// GUI thread only.
class CGUISkinData : public virtual ISkinUI,
                     public virtual Core::ICapture,
                     public virtual Core::IDisconnect
{
public:
    // The first two, the context and the log go to the skin model (see CSkinModel). With a
    // parent, the skin follows its alive state, gives it its destroy command and takes its GUI
    // thread invoker and its loading report queue.
    CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
                 ISkinUI* parent, DataModel::Objects::IPostCreateCallBackFactory* modelContext,
                 Core::IMessageLog* log);
    CGUISkinData(const CGUISkinData&) = delete;
    CGUISkinData& operator=(const CGUISkinData&) = delete;
    // Leaves the parent, then unloads.
    ~CGUISkinData() override;

    virtual void SetGUIThreadInvoker(System::IThreadInvoker* invoker);
    // The hosting widget's queue (not owned; may be null), set before any skin inside exists.
    void SetLoadingReports(CSkinLoadingReportQueue* queue) { loadingReports = queue; }

    // ISkinUI.
    void AddFontFile(const char* path) override;
    void AddOwnedSystemObject(GUI::ISystemObjectDestroy* object) override;
    void AddOwnedWidget(GUI::IWidget* widget) override;
    void AddOwnedLightWidget(GUI::ILightWidget* widget) override;
    void AddWindow(Layout::ILayoutCell* cell) override;
    void AddTableRow(Layout::ITableLayoutRow* row) override;
    void AddConnection(Core::IDisconnect* connection) override;
    void AddCaptureSource(Core::IConstCapture* capture) override;
    void RemoveCaptureSource(Core::IConstCapture* capture) override;
    void AddBeginCaptureSource(Core::IConstCapture* capture) override;
    void AddEndCaptureSource(Core::IConstCapture* capture) override;
    [[nodiscard]] ISkinWidgetOpenList* GetWidgetOpenList() override { return &openList; }
    void SetParentOpenList(ISkinWidgetOpenList* list) override;
    void AddChildSkin(Core::ICommand* destroyCommand) override;
    void RemoveChildSkin(Core::ICommand* destroyCommand) override;
    [[nodiscard]] int32_t GetRefreshPriority() const override { return refreshPriority; }
    void SetRefreshPriority(int32_t priority) override { refreshPriority = priority; }
    [[nodiscard]] double GetZoom() const override { return zoom; }
    [[nodiscard]] double GetDefaultScale() const override { return defaultScale; }
    // The skin's zoom (1: none), which top-level cells take, and the display scale used while no
    // window of the skin has a native window yet. The hosting widget sets them before a load.
    void SetZoom(double value) { zoom = value; }
    void SetDefaultScale(double value) { defaultScale = value; }
    [[nodiscard]] const ISkinModel* GetSkinModel() const override { return &skinModel; }
    [[nodiscard]] ISkinModel* GetSkinModel() override { return &skinModel; }
    [[nodiscard]] System::IThreadInvoker* GetGUIThreadInvoker() const override
    {
        return guiThreadInvoker;
    }
    [[nodiscard]] CSkinLoadingReportQueue* GetLoadingReports() const override
    {
        return loadingReports;
    }
    [[nodiscard]] bool IsAlive() const override;
    [[nodiscard]] Core::IEventProvider& GetAliveChangedEventProvider() override
    {
        return aliveChangedEvent;
    }

    // ICapture: nested gestures count; the events fire on the first begin and the last end.
    void BeginCapture() override;
    void EndCapture() override;
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override
    {
        return beginCaptureEvent;
    }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent; }
    [[nodiscard]] bool IsCaptured() const override { return captureCount > 0; }

    // Ends the gestures the capture sources still hold, as the skin stops: each captured source
    // that is a capture of its own (a control) is ended once, a child skin ends its sources in
    // turn; the skin is left captured only by begins made on it directly.
    void EndOpenCaptures();

    // The host starts (true) and stops (false) the skin.
    void SetAlive(bool isAlive);
    // Destroys the native windows of the owned windows and widgets, then those of the child
    // skins; the objects stay.
    void DestroySystemObjects();
    // Unhooks the capture sources (a source still captured gives up its share of the skin's
    // capture, so that a gesture whose owner is gone never holds the skin) and the parent open
    // list, empties the open list, clears the model, stops being alive, takes the top-level cells
    // out of their group, the owned light widgets out of their parents, and disconnects and
    // deletes the connections.
    void Disconnect() override;
    // Destroys the native objects, disconnects, and deletes everything the books hold (the last
    // registered first), removing the table rows from their table and the skin's font files.
    void Unload();
    // The light widgets the skin owns, in registration order.
    [[nodiscard]] const std::vector<GUI::ILightWidget*>& GetOwnedLightWidgets() const
    {
        return ownedLightWidgets;
    }
    // The system objects the skin owns (its tooltips among them), in registration order.
    [[nodiscard]] const std::vector<GUI::ISystemObjectDestroy*>& GetOwnedSystemObjects() const
    {
        return ownedSystemObjects;
    }
    // The GUI thread's invoker while the skin is alive and has one; the model's otherwise.
    [[nodiscard]] System::IThreadInvoker* GetCommandInvoker() const;

private:
    void OnParentAliveChanged();
    void UnhookCaptureSource(Core::IConstCapture& capture);
    // The skin's capture without the share of a source let go while it was captured.
    void DropShareOf(const Core::IConstCapture& capture);
    void DetachTopLevelCells();
    void DetachLightWidgets();
    void DisconnectConnections();

    CSkinModel skinModel;
    int32_t refreshPriority = 0;
    double zoom = 1.0;
    double defaultScale = 1.0;
    Core::TCommand<CGUISkinData> parentAliveListener{this, &CGUISkinData::OnParentAliveChanged};
    std::vector<GUI::ISystemObjectDestroy*> ownedSystemObjects;
    std::vector<GUI::IWidget*> ownedWidgets;
    std::vector<GUI::ILightWidget*> ownedLightWidgets;
    std::vector<Layout::ILayoutCell*> topLevelCells;
    std::vector<Layout::ITableLayoutRow*> tableRows;
    LoadedFontFiles fontFiles;
    std::vector<Core::IConstCapture*> captureSources;
    std::vector<Core::ICommand*> childSkins;
    std::vector<Core::IDisconnect*> connections;
    System::IThreadInvoker* guiThreadInvoker = nullptr;
    CSkinLoadingReportQueue* loadingReports = nullptr;
    CWidgetOpenList openList;
    ISkinWidgetOpenList* parentOpenList = nullptr;
    int32_t captureCount = 0;
    Core::CEventProvider beginCaptureEvent;
    Core::CEventProvider endCaptureEvent;
    Core::TCommand<CGUISkinData> sourceBeginListener{this, &CGUISkinData::BeginCapture};
    Core::TCommand<CGUISkinData> sourceEndListener{this, &CGUISkinData::EndCapture};
    Core::TCommand<CGUISkinData> destroyCommand{this, &CGUISkinData::DestroySystemObjects};
    ISkinUI* parent;
    bool isAliveFlag = false;
    Core::CEventProvider aliveChangedEvent;
};

} // namespace Mirren::AppEngine
