// Walks the widgets of a widget's native child windows: First and Next from the bottom of the
// z-order up (the order children are painted in), FirstFromTop and NextDown from the top down.
// Windows without a framework widget are skipped, or with includeForeign visited through their
// widget adapters (GetWidgetForWindow).
#pragma once

#include "Mirren/Containers/Iterator.h"

#include "Platform/Types.h"

namespace Mirren::GUI
{

class IWidget;

// Holds no reference: valid while the parent's window and the visited windows exist. GUI thread.
class CWidgetIterator final : public Containers::IIterator<IWidget>
{
public:
    CWidgetIterator(IWidget* parent, bool includeForeign);

    [[nodiscard]] bool IsDone() const override { return current == nullptr; }
    void MoveToEnd() override { current = nullptr; }
    void First() override;
    void Next() override;
    [[nodiscard]] const IWidget* GetCurrent() const override { return current; }
    [[nodiscard]] IWidget* GetCurrent() override { return current; }

    void FirstFromTop();
    void NextDown();

private:
    // The widget of the window or, stepping by relation, of the first window after it that has
    // one; with includeForeign the window's widget or adapter.
    [[nodiscard]] IWidget* Choose(Platform::WindowHandle window, unsigned relation) const;

    IWidget* parent;
    IWidget* current = nullptr;
    bool includeForeign;
};

} // namespace Mirren::GUI
