/*
 * Drives one plug-in editor window from the show-editor parameter, the widget's life and the
 * user's own closing and moving. Requests end in OpenEditorWindow or CloseEditorWindow, while the
 * window's close and move events come back through two listeners into the parameter and the stored
 * placement. Two feedback loops are cut: listenToShowEditor mutes the parameter's reaction while
 * the control writes it, and movedListener is taken off while the code attaches, raises or centres
 * the window. The window object is made at the first opening and reused until ReleaseWindow
 * deletes it.
 */
#include "Mirren/Audio/PluginHost/SlotEditorWindowControl.h"

#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Audio/PluginHost/SlotNameDisplay.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Window.h"

#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

// The widget's own native window, whether it is a widget or a window.
Platform::WindowHandle GetOwnNativeWindow(GUI::IObject* object)
{
    // A dynamic_cast of a null pointer gives null, so an unbound widget falls through both tests
    // to kNoWindow.
    if (auto* const asWidget = dynamic_cast<GUI::IWidget*>(object))
        return asWidget->GetNativeHandle();
    if (auto* const asWindow = dynamic_cast<GUI::IWindow*>(object))
        return asWindow->GetNativeHandle();
    return Platform::kNoWindow;
}

} // namespace

CSlotEditorWindowControl::CSlotEditorWindowControl()
    : closedListener(this, &CSlotEditorWindowControl::OnWindowClosed),
      movedListener(this, &CSlotEditorWindowControl::OnWindowMoved)
{
}

CSlotEditorWindowControl::~CSlotEditorWindowControl()
{
    // The listeners are declared after window and so are destroyed before it; without this call
    // the window would outlive listeners still registered with it.
    ReleaseWindow();
}

bool CSlotEditorWindowControl::IsAlive() const
{
    return alive == nullptr || alive->GetValue() != 0.0;
}

bool CSlotEditorWindowControl::IsEditorShown() const
{
    // A bound parameter wins over the real visibility, so this can be true with no window on
    // screen; OnWidgetStateChanged relies on that to open a missing one.
    if (showEditor != nullptr)
        return showEditor->GetValue() != 0.0;
    return window != nullptr && window->IsVisible();
}

void CSlotEditorWindowControl::SetShowEditor(double value)
{
    // The old flag is restored rather than set to true, so a write nested in another muted stretch
    // leaves it muted. Callers check showEditor for null first.
    const bool wasListening = std::exchange(listenToShowEditor, false);
    showEditor->BeginCapture();
    showEditor->SetValue(value);
    showEditor->EndCapture();
    listenToShowEditor = wasListening;
}

void CSlotEditorWindowControl::ShowEditor(bool show, bool writeParameter)
{
    if (pluginLoaded)
    {
        if (show && widget != nullptr)
            OpenEditorWindow();
        else
            CloseEditorWindow();
    }
    // Without a plug-in a request to show still writes 0.0.
    if (showEditor != nullptr && writeParameter)
        SetShowEditor(show && pluginLoaded ? 1.0 : 0.0);
}

void CSlotEditorWindowControl::CloseEditorWindow()
{
    if (window != nullptr)
        window->Destroy();
}

void CSlotEditorWindowControl::ReleaseWindow()
{
    if (window == nullptr)
        return;
    // The listeners go first, so a close event raised during deletion cannot reach OnWindowClosed
    // and clear the parameter.
    window->GetCloseEvents().RemoveListener(closedListener);
    window->GetMoveEvents().RemoveListener(movedListener);
    window.reset();
}

void CSlotEditorWindowControl::RaiseWindow()
{
    if (alwaysOnTop != nullptr && alwaysOnTop->GetValue() != 0.0)
        window->SetTopMost();
    else
        window->BringToFront();
}

void CSlotEditorWindowControl::OpenEditorWindow()
{
    if (!pluginLoaded)
        return;
    if (window == nullptr)
    {
        window = std::make_unique<CPluginEditorWindow>(widget);
        window->GetCloseEvents().AddListener(closedListener);
        window->GetMoveEvents().AddListener(movedListener);
        window->SetTitlePrefix(displayPrefix.c_str());
    }
    window->SetVisible(false);
    // Attaching and raising may move the window, and OnWindowMoved would store that as a position
    // the user chose.
    window->GetMoveEvents().RemoveListener(movedListener);
    window->AttachEditorToOwner(editorSource ? editorSource() : editor, pluginInfo, widget,
                                isDpiUnaware);
    RaiseWindow();
    window->GetMoveEvents().AddListener(movedListener);
    PlaceEditorWindow();
    if (customName != nullptr && customName->GetValue() != nullptr &&
        customName->GetValue()[0] != '\0')
    {
        window->SetTitlePrefix(
            SlotEditorTitlePrefix(displayPrefix, customName->GetValue()).c_str());
    }
    // While not alive the editor is attached but stays hidden.
    window->SetVisible(IsAlive());
}

void CSlotEditorWindowControl::PlaceEditorWindow()
{
    if (window == nullptr || !IsAlive())
        return;
    placement.Place(*window, &movedListener);
}

void CSlotEditorWindowControl::CenterEditor()
{
    if (window == nullptr || !window->IsVisible())
        ShowEditor(true, true);
    // ShowEditor creates no window without a plug-in or a widget, so the pointer is tested again.
    if (window == nullptr)
        return;
    window->GetMoveEvents().RemoveListener(movedListener);
    GUI::CenterWindow(*window);
    window->GetMoveEvents().AddListener(movedListener);
    RaiseWindow();
}

void CSlotEditorWindowControl::OnShowEditorChanged()
{
    if (!listenToShowEditor || !pluginLoaded)
        return;
    if (showEditor != nullptr && showEditor->GetValue() != 0.0 && widget != nullptr)
        OpenEditorWindow();
    else
        CloseEditorWindow();
}

void CSlotEditorWindowControl::OnWidgetStateChanged()
{
    if (IsEditorShown() && (window == nullptr || !window->IsVisible()))
    {
        ShowEditor(true, true);
        return;
    }
    const Platform::WindowHandle widgetWindow = GetOwnNativeWindow(widget);
    if (window == nullptr || !window->IsVisible() || widgetWindow == Platform::kNoWindow)
        return;
    window->GetMoveEvents().RemoveListener(movedListener);
    window->SetOwner(widgetWindow);
    RaiseWindow();
    window->GetMoveEvents().AddListener(movedListener);
    PlaceEditorWindow();
    window->SetVisible(IsAlive());
}

void CSlotEditorWindowControl::OnWidgetCreated()
{
    // This only reopens an editor whose window object already exists; a first opening comes by
    // another path.
    if (window != nullptr && widget != nullptr && IsEditorShown())
        OpenEditorWindow();
}

void CSlotEditorWindowControl::OnWidgetDestroying()
{
    CloseEditorWindow();
}

void CSlotEditorWindowControl::OnWindowClosed()
{
    if (showEditor == nullptr)
        return;
    if (guiLock != nullptr)
        guiLock->Lock();
    SetShowEditor(0.0);
    if (guiLock != nullptr)
        guiLock->Unlock();
}

void CSlotEditorWindowControl::OnWindowMoved()
{
    if (window != nullptr)
        placement.StorePosition(*window);
}

} // namespace Mirren::Audio::PluginHost
