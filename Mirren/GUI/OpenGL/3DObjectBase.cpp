// The object tree's common behaviour.
#include "Mirren/GUI/OpenGL/3DObjectBase.h"

#include <GL/gl.h>

#include <algorithm>

namespace Mirren::GUI::OpenGL
{

// Keeps a tree in which each object owns its children, draws them within its own offset and passes
// their changes upwards. AddChild hooks the parent's command to the child's event, so a child's
// notice runs NotifyChanged in the parent. That stops at a hidden object, so changes below it do
// not reach the root.
C3DObjectBase::C3DObjectBase() : notifyChangedCommand(this, &C3DObjectBase::NotifyChanged) {}

C3DObjectBase::~C3DObjectBase()
{
    for (I3DObject* const child : children)
    {
        // Unhooked first, so that nothing the child notifies while it is destroyed can call back
        // into this object.
        child->GetChangedEvent().RemoveListener(notifyChangedCommand);
        delete child;
    }
}

void C3DObjectBase::SetVisible(bool isVisible)
{
    if (visible == isVisible)
        return;
    visible = isVisible;
    // Notified directly, because NotifyChanged would swallow the change that hides the object.
    changedEvent.Notify();
}

void C3DObjectBase::SetOpacity(float newOpacity)
{
    const float clamped = std::clamp(newOpacity, 0.0f, 1.0f);
    if (opacity == clamped)
        return;
    opacity = clamped;
    NotifyChanged();
}

void C3DObjectBase::SetPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
    changedEvent.Notify();
}

void C3DObjectBase::NotifyChanged()
{
    if (visible)
        changedEvent.Notify();
}

void C3DObjectBase::Draw()
{
    // The saved matrix confines the offset to this object and its children; siblings drawn later
    // start from the parent's.
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    DrawContent();
    for (I3DObject* const child : children)
        if (child->IsVisible())
            child->Draw();
    glPopMatrix();
}

void C3DObjectBase::AddChild(I3DObject* child, I3DObject* before)
{
    if (child == nullptr)
        return;
    const auto place = before != nullptr ? std::find(children.begin(), children.end(), before)
                                         : children.end();
    child->GetChangedEvent().AddListener(notifyChangedCommand);
    children.insert(place, child);
    changedEvent.Notify();
}

} // namespace Mirren::GUI::OpenGL
