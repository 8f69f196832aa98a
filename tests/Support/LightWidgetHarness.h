// A light widget under test, shown on the headless desktop as a skin shows it: a top-level window
// whose client area is a light widget adapter hosting a plain background, with the widgets under
// test placed on it. Input goes in through the desktop's injected pointer, buttons, wheel and keys,
// timers run on the virtual clock, and the window's pixels can be captured for image comparison.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"
#include "tests/Support/TestFonts.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

namespace Corvex::Testing
{

struct CCairoSurfaceRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CCapturedImage = std::unique_ptr<cairo_surface_t, CCairoSurfaceRelease>;

// A frameless popup of its own class that hosts the harness's adapter.
class CLightWidgetHostWindow final : public Mirren::GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner,
            {"::_Mirren_GUI_LightWidgetHarnessClass_", 0, Platform::Style::Popup, 0});
    }
};

// One per test, on the test's thread, which becomes the desktop's GUI thread: the constructor
// resets the desktop, the destructor takes the window down and resets it again. Points are in
// the client coordinates of the window (the root's coordinates); the desktop runs at 96 DPI, so
// they are pixels of the captures too.
class CLightWidgetHarness
{
public:
    static constexpr Mirren::Core::CColor kDefaultBackground{32, 40, 48};

    explicit CLightWidgetHarness(Mirren::Core::C2DSize clientSize,
        Mirren::Core::CColor background = kDefaultBackground)
    {
        Platform::Headless::Reset();
        const bool hasFonts = UseTestFonts();
        auto* const backgroundDrawer = new Mirren::Graphics::CColorDrawer(background, true);
        backgroundDrawer->SetSize(clientSize);
        root = new Mirren::GUI::LightWidgets::CGraphicsLightWidget(backgroundDrawer, 1);
        adapter = std::make_unique<Mirren::GUI::CLightWidgetAdapter>(root, 1);
        window.SetPosition(kWindowOrigin);
        isShown = hasFonts && window.Create(Platform::kNoWindow) &&
            adapter->CreateInWindow(&window);
        Paint();
    }
    ~CLightWidgetHarness()
    {
        // Widgets a test placed without ownership leave before it deletes them (RemoveWidget);
        // what is left is the background and the owned ones.
        window.Destroy();
        adapter.reset();
        Platform::Headless::Reset();
    }
    CLightWidgetHarness(const CLightWidgetHarness&) = delete;
    CLightWidgetHarness& operator=(const CLightWidgetHarness&) = delete;

    // Whether the test fonts are in use and the window and the adapter's window were made; tests
    // assert it first.
    [[nodiscard]] bool IsShown() const { return isShown; }
    [[nodiscard]] Mirren::GUI::ILightWidget& GetRoot() { return *root; }
    [[nodiscard]] Mirren::GUI::CLightWidgetAdapter& GetAdapter() { return *adapter; }
    [[nodiscard]] Mirren::GUI::CWindow& GetWindow() { return window; }
    // The window's timers, for widgets that take a timer provider; they tick on the virtual
    // clock (AdvanceClock).
    [[nodiscard]] Mirren::System::ITimerProvider& GetTimerProvider()
    {
        return window.GetTimerProvider();
    }

    // Places a widget on the background at a point; owned: the harness deletes it. A widget
    // that is not owned must leave (RemoveWidget) before the test deletes it.
    void AddWidget(Mirren::GUI::ILightWidget& widget, Mirren::Core::C2DPoint at, bool owned)
    {
        widget.SetPosition(at);
        root->AddChild(&widget, owned ? 1 : 0, nullptr);
        Paint();
    }
    void RemoveWidget(Mirren::GUI::ILightWidget& widget)
    {
        (void)root->RemoveChild(&widget);
        Paint();
    }

    // ---- input; each step is delivered before the call returns ----
    void MoveTo(Mirren::Core::C2DPoint point)
    {
        const Platform::CPoint screen = ToScreen(point);
        Platform::Headless::MouseMove(screen.x, screen.y);
        Pump();
    }
    void Press(Platform::Headless::EMouseButton button = Platform::Headless::EMouseButton::Left)
    {
        Platform::Headless::MouseButton(button, true);
        Pump();
    }
    void Release(Platform::Headless::EMouseButton button = Platform::Headless::EMouseButton::Left)
    {
        Platform::Headless::MouseButton(button, false);
        Pump();
    }
    // Moves there, presses and releases.
    void Click(Mirren::Core::C2DPoint point,
        Platform::Headless::EMouseButton button = Platform::Headless::EMouseButton::Left)
    {
        MoveTo(point);
        Press(button);
        Release(button);
    }
    // Presses follow each other at once on the virtual clock, so that a press near the last one
    // is a double click; this lets the double-click time pass first.
    void LetDoubleClickTimePass() { AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1); }
    // Two clicks at once on the virtual clock: the second press is a double click.
    void DoubleClick(Mirren::Core::C2DPoint point)
    {
        LetDoubleClickTimePass();
        Click(point);
        Click(point);
    }
    // Whole notches; positive turns away from the user. The wheel goes to the focused window.
    void Wheel(int notches)
    {
        Platform::Headless::Wheel(notches * kWheelNotch);
        Pump();
    }
    // Holds (or lets go of) a key such as Platform::Vk::Shift; mouse and key events report it as
    // a modifier while it is down.
    void HoldKey(unsigned virtualKey, bool isDown)
    {
        Platform::Headless::Key(virtualKey, Platform::MapVirtualKeyToScanCode(virtualKey), isDown);
        Pump();
    }
    // Presses and releases a key. A repeat count above 1 adds, while the key is held, one
    // auto-repeat key-down message carrying the remaining repeats, as the window system merges a
    // held key's repeats.
    void PressKey(unsigned virtualKey, int repeatCount = 1)
    {
        const unsigned scanCode = Platform::MapVirtualKeyToScanCode(virtualKey);
        Platform::Headless::Key(virtualKey, scanCode, true);
        Pump();
        if (repeatCount > 1)
        {
            constexpr Platform::LParam kWasDownBit = Platform::LParam{1} << 30;
            const Platform::LParam keyData = static_cast<Platform::LParam>(repeatCount - 1) |
                (static_cast<Platform::LParam>(scanCode & 0xFF) << 16) | kWasDownBit;
            Platform::PostMessage(Platform::GetFocus(), Platform::Msg::KeyDown, virtualKey,
                keyData);
            Pump();
        }
        Platform::Headless::Key(virtualKey, scanCode, false);
        Pump();
    }
    void Type(const char* text)
    {
        Platform::Headless::TypeText(text);
        Pump();
    }
    // Moves the virtual clock and serves the timers that fell due.
    void AdvanceClock(int ms)
    {
        Platform::Headless::AdvanceClock(ms);
        Pump();
    }
    static void Pump() { Platform::Headless::Pump(); }

    // ---- painting ----
    // Paints what is invalid in the window now.
    void Paint()
    {
        Pump();
        if (isShown)
            Platform::UpdateWindow(window.GetNativeHandle());
    }
    // What the adapter's window has yet to paint; empty when nothing.
    [[nodiscard]] Platform::CRect GetInvalidArea() const
    {
        Platform::CRect area{};
        return isShown && Platform::GetUpdateRect(adapter->GetNativeHandle(), &area, false)
            ? area
            : Platform::CRect{};
    }
    // The client area's pixels after painting what is invalid.
    [[nodiscard]] CCapturedImage Capture()
    {
        Paint();
        return CCapturedImage(Platform::Headless::Capture(adapter->GetNativeHandle()));
    }

private:
    static constexpr Mirren::Core::C2DPoint kWindowOrigin{40, 30};
    static constexpr int kWheelNotch = 120;

    [[nodiscard]] Platform::CPoint ToScreen(Mirren::Core::C2DPoint point) const
    {
        Platform::CPoint screen{point.x, point.y};
        (void)Platform::ClientToScreen(adapter->GetNativeHandle(), screen);
        return screen;
    }

    CLightWidgetHostWindow window;
    Mirren::GUI::LightWidgets::CGraphicsLightWidget* root = nullptr;
    std::unique_ptr<Mirren::GUI::CLightWidgetAdapter> adapter;
    bool isShown = false;
};

} // namespace Corvex::Testing
