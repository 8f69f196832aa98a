// A native window the framework did not create (a host's window, a native control, a foreign
// child met by the widget iterator) made a full windowed widget. The adapter owns itself: it
// deletes itself once its window is gone, and the adapter registry deletes those still alive
// when the library unloads.
#pragma once

#include "Mirren/GUI/ObjectAdapter.h"
#include "Mirren/GUI/Win32ThreadInvoker.h"
#include "Mirren/GUI/WindowedWidgetBase.h"

namespace Mirren::GUI
{

// GUI thread, apart from the invoker. A pointer to an adapter stays valid until its window is
// destroyed or the library unloads; a derived class or owner may also delete it while the window
// lives, which destroys the window.
class CWidgetAdapter : public CWidgetBase, public IObjectAdapter
{
public:
    // Takes the live window over and registers the adapter. Its invoker's hidden window is owned
    // by the wrapped window.
    explicit CWidgetAdapter(Platform::WindowHandle window);
    ~CWidgetAdapter() override;

    // The adapter's own invoker: its commands travel through the hidden window, never through
    // the foreign window's procedure. Not valid once the adapter deleted itself.
    [[nodiscard]] System::IThreadInvoker& GetThreadInvoker() override { return adapterInvoker; }
    // Deletes the adapter once the outermost handling of the window's final message returns;
    // nothing of the adapter may be touched after that.
    void HandleNativeEvent(INativeEvent& event) override;
    void Detach() override;

    // A foreign window paints itself: there is no back buffer or erase painting to choose.
    void SetPaintOnEraseBackground(bool) override {}
    void SetBufferingMode(int) override {}

private:
    CWin32ThreadInvoker adapterInvoker;
    bool isDestroyed = false;
    // Handling calls in progress: a handler may send messages to its own window.
    std::int32_t depth = 0;
};

// The widget of any window: null for a null or dead handle; the framework widget of the window
// when it has one (an adapter made earlier included); otherwise a new adapter. So a foreign
// window has at most one adapter at a time. GUI thread.
[[nodiscard]] IWidget* GetWidgetForWindow(Platform::WindowHandle window);

} // namespace Mirren::GUI
