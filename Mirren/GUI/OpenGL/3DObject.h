// The interface of every object a 3D viewer draws: visibility, opacity, an offset, owned children
// and one change event that tells the viewer to draw again.
#pragma once

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::GUI::OpenGL
{

// GUI thread only. Coordinates are model units; the viewer's camera places them.
class I3DObject
{
public:
    virtual void SetVisible(bool isVisible) = 0;
    [[nodiscard]] virtual bool IsVisible() const = 0;
    // Used as the alpha of the object's colours; clamped to [0, 1].
    virtual void SetOpacity(float opacity) = 0;
    [[nodiscard]] virtual float GetOpacity() const = 0;
    // The offset of the object's drawing (and its children's).
    virtual void SetPosition(float x, float y, float z) = 0;
    // Draws the object and its visible children with the current GL state.
    virtual void Draw() = 0;
    // Takes ownership of child and inserts it before `before`, or last when before is null or
    // not a child.
    virtual void AddChild(I3DObject* child, I3DObject* before) = 0;
    // Fires when what the object draws changed.
    [[nodiscard]] virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~I3DObject() {}
};

} // namespace Mirren::GUI::OpenGL
