// The widget that shows a skin: a skin in a window of its own, or a sub-skin inside another
// skin. What the skin it shows reads of it: whether the skin has loaded, and the opacity of the
// window that shows it; what the UI builder reads of it: the skin data it builds into.
#pragma once

namespace Mirren::Core
{
class IEventProvider;
} // namespace Mirren::Core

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
    virtual void SetWindowOpacity(double opacity) = 0;
    [[nodiscard]] virtual double GetWindowOpacity() const = 0;
    // The skin data that owns what a load builds for this widget; null for a widget that keeps
    // none of its own.
    [[nodiscard]] virtual ISkinUI* GetSkinUI() { return nullptr; }
    virtual ~ISkinWidget() {}
};

} // namespace Mirren::AppEngine
