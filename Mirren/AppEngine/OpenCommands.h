// The deferred open commands that the skin builder queues in open lists: the creation of a
// windowed widget's native window inside its parent, placed in z-order after its preceding
// sibling, and the creation of a window with its owner.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/CreatableWidget.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Window.h"

namespace Mirren::AppEngine
{

namespace OpenCommandDetail
{

inline bool CreateIn(GUI::IChildCreate& created, GUI::IWindow* parent)
{
    return created.CreateInWindow(parent);
}

inline bool CreateIn(GUI::IChildCreate& created, GUI::IWidget* parent)
{
    return created.CreateInParent(parent);
}

inline bool CreateIn(GUI::IChildCreate& created, GUI::ILightWidget* parent)
{
    return created.CreateInHost(parent);
}

} // namespace OpenCommandDetail

// Creates widget's native window inside parent (a window, a windowed widget or a light widget
// hosting it), then places it right below anchor in its siblings' z-order, or at the bottom
// without an anchor, so that siblings stack in the order they were queued. The result is that of
// the creation; the placement runs whatever it was.
template<class T>
class TOpenWidgetCommand final : public Core::TIReturnCommand<bool>
{
public:
    TOpenWidgetCommand(GUI::IWidget* widget, T* parent, GUI::IWidget* anchor)
        : widget(widget), parent(parent), anchor(anchor)
    {
    }

    bool Execute() override
    {
        if (widget == nullptr)
            return false;
        auto* created = dynamic_cast<GUI::ICreatableWidget*>(widget);
        const bool isCreated = created != nullptr && OpenCommandDetail::CreateIn(*created, parent);
        if (anchor != nullptr)
            widget->PlaceBelow(*anchor);
        else
            widget->SendToBack();
        return isCreated;
    }

private:
    GUI::IWidget* widget;
    T* parent;
    GUI::IWidget* anchor;
};

// Creates window's native window with owner (a window, a windowed widget or a light widget).
template<class T>
class TOpenWindowCommand final : public Core::TIReturnCommand<bool>
{
public:
    TOpenWindowCommand(GUI::IWindow* window, T* owner) : window(window), owner(owner) {}

    bool Execute() override
    {
        auto* created = dynamic_cast<GUI::ICreatableWindow*>(window);
        return created != nullptr && OpenCommandDetail::CreateIn(*created, owner);
    }

private:
    GUI::IWindow* window;
    T* owner;
};

} // namespace Mirren::AppEngine
