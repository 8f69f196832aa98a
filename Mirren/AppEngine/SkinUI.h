// The books of one loaded skin, as the skin builder sees them: everything the builder creates for
// the skin is handed over here, so that the skin starts, stops and unloads as a unit.
#pragma once

#include <cstdint>

namespace Mirren::Core
{
class ICommand;
class IConstCapture;
class IDisconnect;
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::System
{
class IThreadInvoker;
}

namespace Mirren::GUI
{
class ILightWidget;
class ISystemObjectDestroy;
class IWidget;
} // namespace Mirren::GUI

namespace Mirren::Layout
{
class ILayoutCell;
class ITableLayoutRow;
} // namespace Mirren::Layout

namespace Mirren::AppEngine
{

class CSkinLoadingReportQueue;
class ISkinModel;
class ISkinWidgetOpenList;

// GUI thread only. The skin keeps (and at unload releases) what the Add operations hand over,
// except the capture sources and child skins, which it only refers to.
class ISkinUI
{
public:
    // A font file the skin loaded (LOAD_FONT); the skin removes it again at unload.
    virtual void AddFontFile(const char* path) = 0;
    // A window or tooltip the skin owns.
    virtual void AddOwnedSystemObject(GUI::ISystemObjectDestroy* object) = 0;
    // A windowed widget the skin owns (the adapter the builder wraps around a light widget).
    virtual void AddOwnedWidget(GUI::IWidget* widget) = 0;
    // A light widget the skin owns and takes out of its parent at disconnection.
    virtual void AddOwnedLightWidget(GUI::ILightWidget* widget) = 0;
    // The layout cell of a top-level element of the skin.
    virtual void AddWindow(Layout::ILayoutCell* cell) = 0;
    // A row the skin added to its host's table.
    virtual void AddTableRow(Layout::ITableLayoutRow* row) = 0;
    // A connection the skin owns; disconnected and deleted at disconnection.
    virtual void AddConnection(Core::IDisconnect* connection) = 0;
    // A capture whose gestures count as gestures of the skin: both of the operations below.
    virtual void AddCaptureSource(Core::IConstCapture* capture) = 0;
    // Forgets every registration of capture and stops listening to it; a gesture of capture
    // still in progress no longer holds the skin.
    virtual void RemoveCaptureSource(Core::IConstCapture* capture) = 0;
    // Records capture and listens to the beginning of its gestures.
    virtual void AddBeginCaptureSource(Core::IConstCapture* capture) = 0;
    // Listens to the end of capture's gestures.
    virtual void AddEndCaptureSource(Core::IConstCapture* capture) = 0;
    // The skin's own open list, into which the builder queues its windows and widgets.
    [[nodiscard]] virtual ISkinWidgetOpenList* GetWidgetOpenList() = 0;
    // With a list: the own list takes its open state and becomes its child; with null the own list
    // runs at once.
    virtual void SetParentOpenList(ISkinWidgetOpenList* list) = 0;
    // The command that destroys a child skin's native objects.
    virtual void AddChildSkin(Core::ICommand* destroyCommand) = 0;
    virtual void RemoveChildSkin(Core::ICommand* destroyCommand) = 0;
    // 0 low, 1 normal, 2 high; only stored.
    [[nodiscard]] virtual int32_t GetRefreshPriority() const = 0;
    virtual void SetRefreshPriority(int32_t priority) = 0;
    [[nodiscard]] virtual double GetZoom() const = 0;
    // The scale used when no window or widget gives one.
    [[nodiscard]] virtual double GetDefaultScale() const = 0;
    [[nodiscard]] virtual const ISkinModel* GetSkinModel() const = 0;
    [[nodiscard]] virtual ISkinModel* GetSkinModel() = 0;
    // The invoker of the hosting widget's GUI thread; may be null.
    [[nodiscard]] virtual System::IThreadInvoker* GetGUIThreadInvoker() const = 0;
    // Where the loading reports of the skins inside this one wait for the GUI thread: the
    // hosting widget's; null when the skin has no hosting widget (a report is then shown at
    // once).
    [[nodiscard]] virtual CSkinLoadingReportQueue* GetLoadingReports() const = 0;
    // Whether the skin and every skin enclosing it run.
    [[nodiscard]] virtual bool IsAlive() const = 0;
    // Notified when IsAlive changes.
    [[nodiscard]] virtual Core::IEventProvider& GetAliveChangedEventProvider() = 0;
    virtual ~ISkinUI() {}
};

} // namespace Mirren::AppEngine
