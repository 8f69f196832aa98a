// A windowed widget that shows one content widget larger than itself and scrolls it with its own
// scroll bars, the arrow and page keys and the mouse wheel. Scroll units are logical pixels: the
// range of each bar is the content's size, its page the pane's client size.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/Graphics/ColorDrawer.h"

namespace Platform
{
struct CScrollInfo;
}

namespace Mirren::GUI::Widgets
{

// GUI thread only. Without a native window the bar and scroll operations do nothing.
class CScrollablePane : public CWidget
{
public:
    CScrollablePane();
    CScrollablePane(const CScrollablePane&) = delete;
    CScrollablePane& operator=(const CScrollablePane&) = delete;
    // Lets the content go first (deleting it when owned).
    ~CScrollablePane() override;

    // Replaces the content (the former one is deleted when owned and not the new one); the new
    // one's window moves into the pane at (0, 0) and the bars follow its size from now on.
    void SetContent(IWidget* content, bool takeOwnership);
    [[nodiscard]] IWidget* GetContent() const { return content.GetObject(); }
    void ShowHorizontalScrollBar(bool show);
    void ShowVerticalScrollBar(bool show);
    // How many scroll units one line (arrow key, wheel notch, bar arrow) moves; initially 1.
    void SetHorizontalLineStep(int step) { horizontalLineStep = step; }
    void SetVerticalLineStep(int step) { verticalLineStep = step; }
    // By lines times the line step; 0 does nothing.
    void ScrollHorizontally(int lines);
    void ScrollVertically(int lines);
    // Takes the content's size again and gives the bars their ranges when it changed.
    void UpdateScrollRanges();

    bool CreateInParent(IWidget* parent) override;
    void HandleMessage(INativeEvent& event) override;
    void HandleNativeEvent(INativeEvent& event) override;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() const override;
    [[nodiscard]] IMouseTarget& GetMouseTarget() override { return mouseTarget; }
    [[nodiscard]] IKeyboardTarget& GetKeyboardTarget() override { return keyboardTarget; }

private:
    // The wheel scrolls the vertical bar when there is one; otherwise the widget's usual target
    // has it.
    class CPaneMouseTarget final : public CMouseTarget
    {
    public:
        CPaneMouseTarget(CScrollablePane& pane, IMouseTarget& next)
            : CMouseTarget(&next), pane(pane)
        {
        }
        void OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        CScrollablePane& pane;
    };

    // The arrow and page keys scroll along the bars the pane has; other keys go to the usual
    // target.
    class CPaneKeyboardTarget final : public CKeyboardTarget
    {
    public:
        CPaneKeyboardTarget(CScrollablePane& pane, IKeyboardTarget& next)
            : CKeyboardTarget(&next), pane(pane)
        {
        }
        void OnKeyDown(const IKeyEvent& event) override;
        bool WantsKey(const IKeyEvent& event) override;

    private:
        CScrollablePane& pane;
    };

    [[nodiscard]] bool HasStyle(std::uint32_t bits) const;
    // Gives both bars the stored content size as range and the client size as page.
    void SetScrollRanges();
    // Moves the bar to the position (clamped by the bar) and the window's pixels and children
    // with it.
    void ScrollTo(int bar, const Platform::CScrollInfo& before, int position);
    // The bar's state with every field.
    [[nodiscard]] Platform::CScrollInfo ReadBar(int bar) const;
    void HandleScrollRequest(int bar, unsigned code);

    CPaneMouseTarget mouseTarget;
    CPaneKeyboardTarget keyboardTarget;
    Graphics::CColorDrawer background;
    Core::C2DSize contentSize;
    int horizontalLineStep = 1;
    int verticalLineStep = 1;
    Core::TOwnership<IWidget> content;
    Core::TCommand<CScrollablePane> contentSizeListener;
    unsigned dpi = 0;
};

} // namespace Mirren::GUI::Widgets
