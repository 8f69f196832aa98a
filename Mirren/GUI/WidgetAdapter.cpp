// The self-deleting widget adapter over a foreign window, and the widget of any window.
#include "Mirren/GUI/WidgetAdapter.h"

#include "Mirren/GUI/AdapterRegistry.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/Messages.h"
#include "Platform/Window.h"

namespace Mirren::GUI
{

// Gives a foreign window a widget whose life follows that window: construction attaches and
// registers it, GetWidgetForWindow looks for an existing widget before making one, and the
// window's final message leads to its deletion.
CWidgetAdapter::CWidgetAdapter(Platform::WindowHandle window) : adapterInvoker(window)
{
    AttachWindow(window);
    AdapterRegistry::Add(this);
}

CWidgetAdapter::~CWidgetAdapter()
{
    if (window == Platform::kNoWindow)
        return;
    adapterInvoker.SetOwnerWindow(Platform::kNoWindow);
    AdapterRegistry::Remove(this);
}

void CWidgetAdapter::HandleNativeEvent(INativeEvent& event)
{
    ++depth;
    CWidgetBase::HandleNativeEvent(event);
    if (event.GetMessageId() == Platform::Msg::NcDestroy)
        isDestroyed = true;
    --depth;
    // A final message handled inside another handling call brings depth from 2 to 1 and deletes
    // nothing; the outer call, reaching 0, does.
    if (!isDestroyed || depth != 0)
        return;
    // Removed here as well, because the destructor skips this step when window is already null.
    AdapterRegistry::Remove(this);
    delete this;
}

void CWidgetAdapter::Detach()
{
    DetachWindow();
    adapterInvoker.SetOwnerWindow(Platform::kNoWindow);
    adapterInvoker.DiscardPending();
}

IWidget* GetWidgetForWindow(Platform::WindowHandle window)
{
    if (window == Platform::kNoWindow || !Platform::IsWindow(window))
        return nullptr;
    if (auto* const widget = dynamic_cast<IWidget*>(GetWidgetFromHandle(window)))
        return widget;
    // Owned by itself and the registry.
    return new CWidgetAdapter(window);
}

} // namespace Mirren::GUI
