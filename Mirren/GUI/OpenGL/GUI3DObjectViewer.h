// The 3D viewer widget: an OpenGL widget with a camera that owns a tree of 3D objects, draws it
// inside the camera transform and redraws whenever the tree reports a change.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/OpenGL/OpenGLWidget.h"

namespace Mirren::GUI::OpenGL
{

class I3DObject;

// GUI thread only. Multisampled when the driver offers it.
class CGUI3DObjectViewer : public COpenGLWidget
{
public:
    // Takes ownership of root (not null).
    explicit CGUI3DObjectViewer(I3DObject* root);
    // Deletes the whole tree.
    ~CGUI3DObjectViewer() override;

    [[nodiscard]] I3DObject& GetRoot() { return *root; }

protected:
    // The root, when visible.
    void DrawScene() override;

private:
    void RequestRedraw() { InvalidateAll(); }

    I3DObject* root;
    Core::TCommand<CGUI3DObjectViewer> redrawCommand;
};

} // namespace Mirren::GUI::OpenGL
