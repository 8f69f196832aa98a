// A windowless widget: it draws through a graphics object of its own and lives in a tree of light
// widgets whose root is hosted by a windowed widget that paints the tree and routes input into it.
#pragma once

#include "Mirren/GUI/WidgetBase.h"

namespace Mirren::Containers
{
template<class T>
class I2WaysIterator;
}

namespace Mirren::Core
{
template<typename T>
class TIValue;
}

namespace Mirren::Graphics
{
class I2DGraphics;
}

namespace Mirren::GUI
{

class IInputManager;
class IKeyboardTarget;
class IMouseTarget;

// Used on the GUI thread. Positions are in the parent's coordinates; a widget's size is that of
// its graphics.
class ILightWidget : public virtual IWidgetBase
{
public:
    // The input manager of the host of the tree; null while the tree is not hosted.
    [[nodiscard]] virtual IInputManager* GetInputManager() = 0;
    // Leaves the current parent (and host) and joins newParent's children just after `after`
    // (at the end when after is null or not a child). owned: the parent deletes the widget.
    virtual void SetParent(ILightWidget* newParent, int owned, ILightWidget* after) = 0;
    // Makes the widget the root of a tree hosted by a windowed widget; nulls unhost it.
    virtual void SetHost(IWidget* hostWidget, IInputManager* inputManager) = 0;
    // The widget's top-left corner on the screen; (0, 0) when the tree has no windowed widget.
    virtual Core::C2DPoint& GetScreenPosition(Core::C2DPoint& position) = 0;
    // Notified when the widget or an ancestor is shown or hidden.
    [[nodiscard]] virtual Core::IEventProvider& GetShownChangedEvent() = 0;
    virtual void NotifyShownChanged() = 0;
    virtual void NotifyWindowPositionChanged() = 0;
    [[nodiscard]] virtual ILightWidget* GetParent() = 0;
    // The same as child->SetParent(this, owned, after).
    virtual void AddChild(ILightWidget* child, int owned, ILightWidget* after) = 0;
    // Detaches the child; answers 1 when it was owned (the caller owns it now), else 0.
    virtual int RemoveChild(ILightWidget* child) = 0;
    // Removes every child, deleting the owned ones.
    virtual void RemoveAllChildren() = 0;
    // A new two-way iterator over the children, forward from the bottom-most, backward from
    // the top-most; the caller deletes it.
    [[nodiscard]] virtual Containers::I2WaysIterator<ILightWidget>* GetChildren() = 0;
    [[nodiscard]] virtual Graphics::I2DGraphics* GetGraphics() const = 0;
    [[nodiscard]] virtual Graphics::I2DGraphics* GetGraphics() = 0;
    // The painter of the widget and its visible subtree, which the host draws for the root.
    [[nodiscard]] virtual Graphics::I2DGraphics* GetRecursiveGraphics() = 0;
    [[nodiscard]] virtual Graphics::I2DGraphics* GetRecursiveGraphics() const = 0;
    // The widget's own input targets, which the host calls; never null. They keep the widget's
    // state and events and pass each call to the widget's handler chain.
    [[nodiscard]] virtual IKeyboardTarget* GetKeyboardTarget() = 0;
    [[nodiscard]] virtual IMouseTarget* GetMouseTarget() = 0;
    // The newest registered drag source (drop target) that accepts the point, in widget
    // coordinates; null when the point is outside the widget or none accepts it.
    [[nodiscard]] virtual IDragDropSource* FindDragSource(const Core::C2DPoint& point) = 0;
    [[nodiscard]] virtual IDragDropTarget* FindDropTarget(const Core::C2DPoint& point) = 0;
    // The state the widget shows; notifies on change.
    [[nodiscard]] virtual Core::TIValue<EWidgetState>& GetState() = 0;
    // A buffered widget keeps its subtree's picture in an offscreen bitmap and paints it again
    // until the content changes; turning buffering off frees the bitmap.
    virtual void SetBuffered(bool isBuffered) = 0;
    [[nodiscard]] virtual bool IsBuffered() const = 0;
    // The compositing blend mode, numbered as the draw settings number them (2: source over).
    virtual void SetBlendMode(int blendMode) = 0;
    [[nodiscard]] virtual int GetBlendMode() const = 0;
};

} // namespace Mirren::GUI
