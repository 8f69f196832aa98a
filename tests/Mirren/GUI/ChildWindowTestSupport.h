// What the child window widget's tests share: a child window widget with replaceable graphics and
// mouse target, graphics that fill a box and count their drawing, a mouse target that records its
// calls, and a fixture with a shown top-level window to put the widgets in.
#pragma once

#include "GuiTestSupport.h"

#include "Mirren/Core/Color.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SourceColor.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WidgetEventsTarget.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"

#include <string>
#include <vector>

namespace Mirren::GUI::Testing
{

// Fills its box (its whole area while the box is empty) with one colour and counts its drawing.
// Transparent on request; the box is what a hit test finds.
class CBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
    explicit CBoxGraphics(const Core::CColor& color) : color(color) {}

    void Draw(Graphics::IDrawSurface& surface) override
    {
        ++drawCount;
        Graphics::SetSourceColor(surface, color, 1.0);
        Graphics::IDrawPath& path = surface.GetPath();
        path.Clear();
        const Core::C2DRectangle area = GetBox();
        path.Rectangle(area.x, area.y, area.width, area.height);
        surface.FillPath();
    }
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override
    {
        const Core::C2DRectangle area = GetBox();
        return point.x >= area.x && point.y >= area.y && point.x < area.GetRight() &&
               point.y < area.GetBottom();
    }
    [[nodiscard]] bool IsTransparent() override { return isTransparent; }

    [[nodiscard]] Core::C2DRectangle GetBox() const
    {
        return box.width > 0 ? box : Core::C2DRectangle{Core::C2DPoint{}, GetSize()};
    }

    // Changed without a redraw request, so that a test sees whether a paint drew again.
    Core::CColor color;
    Core::C2DRectangle box;
    bool isTransparent = false;
    int drawCount = 0;
};

// Records the names of the calls it gets.
class CRecordingMouseTarget final : public CMouseTarget
{
public:
    void OnLeftButtonDown(const IMouseEvent&) override { calls.push_back("LeftButtonDown"); }
    void OnLeftButtonUp(const IMouseEvent&) override { calls.push_back("LeftButtonUp"); }
    void OnLeftClick(const IMouseEvent&) override { calls.push_back("LeftClick"); }
    void OnRightButtonDown(const IMouseEvent&) override { calls.push_back("RightButtonDown"); }
    void OnRightButtonUp(const IMouseEvent&) override { calls.push_back("RightButtonUp"); }
    void OnRightClick(const IMouseEvent&) override { calls.push_back("RightClick"); }

    std::vector<std::string> calls;
};

// Refuses the creation; every other event is ignored.
class CRefusingEventsTarget final : public IWidgetEventsTarget
{
public:
    void OnSize(const ISizeEvent&) override {}
    void OnMove(const IPositionEvent&) override {}
    void OnEnable(const IEnableEvent&) override {}
    void OnEvent(const IEvent&) override {}
    bool OnCreate(const IWindowCreateEvent&) override { return false; }
    void OnDestroy(const IEvent&) override {}
    void OnOwnerChange(const IEvent&) override {}
};

// A framework child window with the graphics and mouse target a test gives it (none: the
// window's own).
class CTestChildWidget final : public CWidget
{
public:
    CTestChildWidget(Core::C2DPoint position, Core::C2DSize size)
    {
        SetPosition(position);
        SetSize(size);
    }

    bool CreateInParent(IWidget* parent) override
    {
        return CreateChildWindow(parent, true, false, 0);
    }
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() const override { return graphics; }
    [[nodiscard]] IMouseTarget& GetMouseTarget() override
    {
        return mouseTarget != nullptr ? *mouseTarget : CWidget::GetMouseTarget();
    }
    [[nodiscard]] IKeyboardTarget& GetKeyboardTarget() override
    {
        return keyboardTarget != nullptr ? *keyboardTarget : CWidget::GetKeyboardTarget();
    }

    void OnCaptureLost() override { ++captureLostCount; }

    Graphics::I2DGraphics* graphics = nullptr;
    IMouseTarget* mouseTarget = nullptr;
    int captureLostCount = 0;
    IKeyboardTarget* keyboardTarget = nullptr;
};

// A shown top-level window at (kTopLeft, kTopLeft) on the screen, without a frame, seen as a
// widget through its adapter.
class ChildWindowTest : public CGuiTest
{
protected:
    static constexpr int kTopLeft = 100;

    void SetUp() override
    {
        CGuiTest::SetUp();
        topLevel = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
            Platform::kNoWindow, kTopLeft, kTopLeft, 160, 120);
        ASSERT_NE(topLevel, Platform::kNoWindow);
        topWidget = GetWidgetForWindow(topLevel);
        ASSERT_NE(topWidget, nullptr);
    }

    // Paints what is invalid in the top-level window and its children.
    void PaintAll()
    {
        Platform::UpdateWindow(topLevel);
        Platform::Headless::Pump();
    }

    Platform::WindowHandle topLevel{};
    IWidget* topWidget = nullptr;
};

} // namespace Mirren::GUI::Testing
