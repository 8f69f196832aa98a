// What the windowed widget base's tests share: a widget base that attaches itself through its
// window class's procedure, recording its redraws, and the fixture that makes such windows and
// adapters.
#pragma once

#include "GuiTestSupport.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WindowedWidgetBase.h"

#include <vector>

namespace Mirren::GUI::Testing
{

inline constexpr const char* kAttachingClass = "WidgetBaseAttachingWindow";

// A widget base that a test attaches itself, translucent on request, recording its redraws.
class CTestWidget final : public CWidgetBase
{
public:
    using CWidgetBase::AttachWindow;
    using CWidgetBase::DetachWindow;

    void SetPaintOnEraseBackground(bool) override {}
    void SetBufferingMode(int) override {}
    [[nodiscard]] bool IsTranslucent() const override { return isTranslucent; }
    void Redraw(const Core::C2DRectangle& rectangle, bool includeChildren) override
    {
        redraws.push_back({rectangle, includeChildren});
        CWidgetBase::Redraw(rectangle, includeChildren);
    }

    struct CRedraw
    {
        Core::C2DRectangle rectangle;
        bool includeChildren = false;
    };
    bool isTranslucent = false;
    std::vector<CRedraw> redraws;
};

// The class procedure of a widget class: the creation message attaches the widget given as the
// creation parameter, which then processes it; the widget's default processing of it comes back
// here and goes on to the default procedure.
inline Platform::LResult AttachingProcedure(Platform::WindowHandle window,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == Platform::Msg::Create)
    {
        const auto* const record = reinterpret_cast<const Platform::CCreateRecord*>(lParam);
        auto* const widget = static_cast<CTestWidget*>(record->lpCreateParams);
        if (widget != nullptr && widget->GetNativeHandle() != window)
        {
            widget->AttachWindow(window);
            CWin32NativeEvent event(window, message, wParam, lParam);
            widget->HandleNativeEvent(event);
            return event.GetResult();
        }
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

// Counts its runs.
class CBaseTestCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// Widget bases attached by a widget class's own procedure, and adapters over plain windows.
class WidgetBaseTest : public CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        Platform::CWindowClass attaching;
        attaching.procedure = &AttachingProcedure;
        attaching.module = Platform::GetThisModule();
        attaching.name = kAttachingClass;
        ASSERT_TRUE(Platform::RegisterClass(attaching));
    }

    static Platform::WindowHandle CreateAttached(CTestWidget& widget, std::uint32_t style,
        Platform::WindowHandle parent, int x, int y, int width, int height)
    {
        return Platform::CreateWindowEx(0, kAttachingClass, "", style, x, y, width, height,
            parent, 0, Platform::GetThisModule(), &widget);
    }

    static CWidgetAdapter* Adapt(Platform::WindowHandle window)
    {
        return dynamic_cast<CWidgetAdapter*>(GetWidgetForWindow(window));
    }
};

} // namespace Mirren::GUI::Testing
