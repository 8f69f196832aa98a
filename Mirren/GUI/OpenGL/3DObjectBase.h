// The common part of 3D objects: visibility, opacity, offset, owned children drawn after the
// object's own geometry, and a change event that climbs the tree through visible objects.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/OpenGL/3DObject.h"

#include <vector>

namespace Mirren::GUI::OpenGL
{

// GUI thread only. Changes notify only while the object is visible, except SetVisible,
// SetPosition and AddChild, which always notify.
class C3DObjectBase : public virtual I3DObject
{
public:
    C3DObjectBase();
    C3DObjectBase(const C3DObjectBase&) = delete;
    C3DObjectBase& operator=(const C3DObjectBase&) = delete;
    // Deletes the children.
    ~C3DObjectBase() override;

    void SetVisible(bool isVisible) override;
    [[nodiscard]] bool IsVisible() const override { return visible; }
    void SetOpacity(float newOpacity) override;
    [[nodiscard]] float GetOpacity() const override { return opacity; }
    void SetPosition(float x, float y, float z) override;
    void Draw() override;
    void AddChild(I3DObject* child, I3DObject* before) override;
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() override { return changedEvent; }

    // Notifies the change event if the object is visible.
    void NotifyChanged();

protected:
    // The object's own geometry, inside its offset.
    virtual void DrawContent() = 0;
    // The command running NotifyChanged, for the model values an object watches.
    [[nodiscard]] Core::ICommand& GetNotifyChangedCommand() { return notifyChangedCommand; }

private:
    Core::TCommand<C3DObjectBase> notifyChangedCommand;
    float opacity = 1.0f;
    bool visible = true;
    float position[3] = {0, 0, 0};
    Core::CEventProvider changedEvent;
    std::vector<I3DObject*> children;
};

// The group object: draws nothing but its children.
class C3DCompositeObject : public C3DObjectBase
{
protected:
    void DrawContent() override {}
};

} // namespace Mirren::GUI::OpenGL
