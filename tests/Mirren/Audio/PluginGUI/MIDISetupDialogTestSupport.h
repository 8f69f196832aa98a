// The MIDI set-up windows on the headless desktop as their owners use them: an editor window that
// owns them, the last controller message fed by the test through the owner's timer proxy, the
// owner's capture object recording its calls, and views of the content a window built.
#pragma once

#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/PluginGUI/ConstMIDICCMessageTimerProxy.h"
#include "Mirren/Audio/PluginGUI/MIDISetupDialogBase.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/TestFonts.h"
#include "tests/Support/TranslatedKeys.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvex::Testing
{

// The owner's capture object: every call is recorded, with the dialog's changed notifications
// in between, in the order they came ("begin", "changed", "end").
class CSetupGestureLog final : public Mirren::Core::ICapture
{
public:
    void BeginCapture() override { entries.emplace_back("begin"); }
    void EndCapture() override { entries.emplace_back("end"); }
    [[nodiscard]] Mirren::Core::IEventProvider& GetBeginCaptureEvent() override { return unused; }
    [[nodiscard]] Mirren::Core::IEventProvider& GetEndCaptureEvent() override { return unused; }
    [[nodiscard]] bool IsCaptured() const override { return false; }

    void Listen(Mirren::Core::IEventProvider& changedEvent) { changedEvent.AddListener(changed); }
    void StopListening(Mirren::Core::IEventProvider& changedEvent)
    {
        changedEvent.RemoveListener(changed);
    }
    [[nodiscard]] std::vector<std::string> Take() { return std::exchange(entries, {}); }

private:
    void OnChanged() { entries.emplace_back("changed"); }

    std::vector<std::string> entries;
    Mirren::Core::CEventProvider unused;
    Mirren::Core::TCommand<CSetupGestureLog> changed{this, &CSetupGestureLog::OnChanged};
};

// A native control of a window's content, as the desktop shows it; positions are in the
// content's client coordinates.
struct CSetupNativeControl
{
    Platform::WindowHandle handle;
    std::string className;
    std::string text;
    Platform::CRect rect;
};

// A light widget of a window's content: a label (its text) or a range text control.
struct CSetupLightWidget
{
    Mirren::GUI::ILightWidget* widget;
    std::string label;
    Mirren::DataModel::GUIWidgets::CGUIParamTextControl* rangeText;
    Mirren::Core::C2DPoint position;
};

// One per test on the test's thread, which becomes the desktop's GUI thread.
class CMIDISetupDesk
{
public:
    static constexpr Mirren::Core::C2DPoint kEditorPosition{60, 40};
    static constexpr Mirren::Core::C2DSize kEditorSize{500, 360};

    CMIDISetupDesk()
    {
        Platform::Headless::Reset();
        hasFonts = UseTestFonts();
        editor.SetPosition(kEditorPosition);
        editor.SetSize(kEditorSize);
        isEditorShown = editor.Create(Platform::kNoWindow);
        proxy = std::make_unique<Mirren::Audio::Plugin::CConstMIDICCMessageTimerProxy>(
            &source, &editor.GetTimerProvider());
        Pump();
    }
    ~CMIDISetupDesk()
    {
        proxy.reset();
        editor.Destroy();
        Platform::Headless::Reset();
    }
    CMIDISetupDesk(const CMIDISetupDesk&) = delete;
    CMIDISetupDesk& operator=(const CMIDISetupDesk&) = delete;

    // Tests assert it first.
    [[nodiscard]] bool IsReady() const { return hasFonts && isEditorShown; }
    [[nodiscard]] Mirren::GUI::CFrameWindow& GetEditor() { return editor; }
    [[nodiscard]] Mirren::Audio::Plugin::IConstMIDICCMessage& GetMessage() { return *proxy; }
    [[nodiscard]] CSetupGestureLog& GetCapture() { return capture; }

    // A controller message from the plug-in, seen by the GUI at the proxy's next tick.
    void SendController(int channel, int number, int value)
    {
        source.Set({channel, number, value}, false);
        AdvanceClock(Mirren::Audio::Plugin::CConstMIDICCMessageTimerProxy::kDefaultRefreshTimeMs);
    }

    // "Control Settings..." from a control's MIDI menu: created when there is no window, then
    // top-most at the mouse cursor and shown.
    static void OpenAtMouse(Mirren::Audio::Plugin::CGUIMIDISetupDialogBase& dialog,
                            Mirren::GUI::IWindow& owner)
    {
        CreateHidden(dialog, owner);
        dialog.SetTopMost();
        Mirren::Core::C2DPoint mouse{0, 0};
        (void)Mirren::GUI::GetCursorPosition(mouse);
        dialog.SetPosition(mouse);
        dialog.SetVisible(true);
        Pump();
    }
    // The direct show command of a named action: created when there is no window, then centred
    // on the editor, top-most and shown.
    static void OpenCentred(Mirren::Audio::Plugin::CGUIMIDISetupDialogBase& dialog,
                            Mirren::GUI::IWindow& owner)
    {
        CreateHidden(dialog, owner);
        Mirren::GUI::CenterWindow(dialog);
        dialog.SetTopMost();
        dialog.SetVisible(true);
        Pump();
    }

    // ---- what the content shows ----
    [[nodiscard]] static Platform::WindowHandle GetContentHost(Mirren::GUI::IWindow& dialog)
    {
        return Platform::GetWindow(dialog.GetNativeHandle(), Platform::Gw::Child);
    }
    // The native controls from left to right.
    [[nodiscard]] static std::vector<CSetupNativeControl> GetNativeControls(
        Mirren::GUI::IWindow& dialog)
    {
        std::vector<CSetupNativeControl> controls;
        const Platform::WindowHandle host = GetContentHost(dialog);
        for (Platform::WindowHandle child = Platform::GetWindow(host, Platform::Gw::Child);
             child != Platform::kNoWindow;
             child = Platform::GetWindow(child, Platform::Gw::HwndNext))
        {
            Platform::CRect rect{};
            (void)Platform::GetWindowRect(child, rect);
            Platform::CPoint topLeft{rect.left, rect.top};
            (void)Platform::ScreenToClient(host, topLeft);
            rect = {topLeft.x, topLeft.y, topLeft.x + rect.GetWidth(),
                    topLeft.y + rect.GetHeight()};
            controls.push_back({child, Platform::GetClassName(child),
                                Platform::GetWindowText(child), rect});
        }
        std::stable_sort(controls.begin(), controls.end(),
                         [](const CSetupNativeControl& a, const CSetupNativeControl& b)
                         { return a.rect.left < b.rect.left; });
        return controls;
    }
    // The light widgets row by row, each row from left to right.
    [[nodiscard]] static std::vector<CSetupLightWidget> GetLightWidgets(
        Mirren::GUI::IWindow& dialog)
    {
        std::vector<CSetupLightWidget> widgets;
        auto* const adapter = dynamic_cast<Mirren::GUI::CLightWidgetAdapter*>(
            Mirren::GUI::GetWidgetFromHandle(GetContentHost(dialog)));
        if (adapter == nullptr)
            return widgets;
        const std::unique_ptr<Mirren::Containers::IIterator<Mirren::GUI::ILightWidget>> children(
            adapter->GetRootLightWidget()->GetChildren());
        for (children->First(); !children->IsDone(); children->Next())
        {
            Mirren::GUI::ILightWidget* const widget = children->GetCurrent();
            CSetupLightWidget entry{widget, "", nullptr, widget->GetPosition()};
            if (auto* const label =
                    dynamic_cast<Mirren::GUI::LightWidgets::CTextLightWidget*>(widget))
                entry.label = label->GetText().GetValue();
            entry.rangeText =
                dynamic_cast<Mirren::DataModel::GUIWidgets::CGUIParamTextControl*>(widget);
            widgets.push_back(entry);
        }
        std::stable_sort(widgets.begin(), widgets.end(),
                         [](const CSetupLightWidget& a, const CSetupLightWidget& b)
                         {
                             return a.position.y != b.position.y ? a.position.y < b.position.y
                                                                 : a.position.x < b.position.x;
                         });
        return widgets;
    }
    [[nodiscard]] static std::vector<std::string> GetLabels(Mirren::GUI::IWindow& dialog)
    {
        std::vector<std::string> labels;
        for (const CSetupLightWidget& widget : GetLightWidgets(dialog))
            if (widget.rangeText == nullptr)
                labels.push_back(widget.label);
        return labels;
    }
    // The value registered under id in the dialog's model; null when there is none.
    [[nodiscard]] static Mirren::DataModel::ParamObject* FindValue(
        Mirren::Audio::Plugin::CGUIMIDISetupDialogBase& dialog, const char* id)
    {
        return dialog.GetModel().GetObjects().GetTypedObject<Mirren::DataModel::ParamObject>(
            id, false);
    }

    // ---- input ----
    // Moves the pointer to a point of a window's client area (the content host's, by default).
    static void MoveTo(Platform::WindowHandle window, Platform::CPoint point)
    {
        (void)Platform::ClientToScreen(window, point);
        Platform::Headless::MouseMove(point.x, point.y);
        PumpTranslatedKeys();
    }
    // Lets the double-click time pass first, so that clicks in a row stay single clicks.
    static void Click(Platform::WindowHandle window, Platform::CPoint point)
    {
        AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
        MoveTo(window, point);
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
        PumpTranslatedKeys();
        Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
        PumpTranslatedKeys();
    }
    // Clicks the middle of a native control.
    static void ClickControl(const CSetupNativeControl& control)
    {
        Click(control.handle, {control.rect.GetWidth() / 2, control.rect.GetHeight() / 2});
    }
    // Clicks the editor window below the place where the dialogs open: the focus leaves them.
    void ClickEditor()
    {
        Click(editor.GetNativeHandle(), {kEditorSize.width / 2, kEditorSize.height - 60});
    }
    static void AdvanceClock(int ms)
    {
        Platform::Headless::AdvanceClock(ms);
        PumpTranslatedKeys();
    }
    static void Pump() { PumpTranslatedKeys(); }

private:
    static void CreateHidden(Mirren::Audio::Plugin::CGUIMIDISetupDialogBase& dialog,
                             Mirren::GUI::IWindow& owner)
    {
        if (dialog.IsCreated())
            return;
        dialog.SetVisible(false);
        (void)dialog.Create(owner.GetNativeHandle());
    }

    bool hasFonts = false;
    bool isEditorShown = false;
    Mirren::GUI::CFrameWindow editor;
    Mirren::Audio::Plugin::CMIDICCMessage source;
    std::unique_ptr<Mirren::Audio::Plugin::CConstMIDICCMessageTimerProxy> proxy;
    CSetupGestureLog capture;
};

} // namespace Corvex::Testing
