// The widget that shows a skin: a skin in a window of its own, or a sub-skin inside another
// skin. What the skin it shows reads of it: whether the skin has loaded, and the opacity of the
// window that shows it; what the UI builder reads of it: the skin data it builds into.
#pragma once

#include "Mirren/DataModel/2DGraphics.h"

namespace Mirren::Core
{
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::Core
{
class ICommand;
} // namespace Mirren::Core

namespace Mirren::GUI
{
class ILightWidget;
class IWidget;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class ISkinUI;

// GUI thread only.
class ISkinWidget
{
public:
    // Whether the widget has its skin loaded.
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    // Notified when IsLoaded changes.
    [[nodiscard]] virtual Core::IEventProvider& GetLoadedChangedEvent() = 0;
    // The opacity (0 to 1) of the window that shows the skin; a sub-skin has none and ignores it.
    // A NaN is ignored.
    virtual void SetWindowOpacity(double opacity) = 0;
    [[nodiscard]] virtual double GetWindowOpacity() const = 0;
    // The skin data that owns what a load builds for this widget; null for a widget that keeps
    // none of its own.
    [[nodiscard]] virtual ISkinUI* GetSkinUI() { return nullptr; }

    // The windowed widget a host embeds; null for a widget without a window of its own.
    [[nodiscard]] virtual GUI::IWidget* GetSystemWidget() { return nullptr; }
    // The light widget the skin's UI is built into.
    [[nodiscard]] virtual GUI::ILightWidget* GetLightWidget() { return nullptr; }
    // What the skin declares about itself (the root element's attributes).
    virtual void SetAuthor(const char*) {}
    virtual void SetComment(const char*) {}
    virtual void SetName(const char*) {}
    virtual void SetLanguageVersion(const char*) {}
    virtual void SetEngineVersion(const char*) {}
    virtual void SetShowInfo(bool) {}
    virtual void SetShowWarnings(bool) {}
    virtual void SetShowMessages(bool) {}
    virtual void SetLogFilePath(const char*) {}
    // 0: the model's timers run from the window's message loop; 1 and 2: on a timer thread.
    virtual void SetRefreshPriority(int) {}
    // Whether the skin is started.
    [[nodiscard]] virtual bool IsAlive() const { return false; }
    // Notified when IsAlive changes.
    [[nodiscard]] virtual Core::IEventProvider& GetAliveChangedEventProvider() = 0;
    // The background drawn under the skin's UI; ownership passes to the widget.
    virtual void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) { delete graphics; }
    // The command a right click on the skin runs; owned: the widget deletes it when replaced.
    virtual void SetRightClickCommand(Core::ICommand*, bool) {}
    void SetRightClickCommand(Core::ICommand* command) { SetRightClickCommand(command, false); }
    // The skin's right-click command, else the owner's default one; null when neither is set.
    [[nodiscard]] virtual Core::ICommand* GetRightClickCommand() const { return nullptr; }
    virtual ~ISkinWidget() {}
};

} // namespace Mirren::AppEngine
