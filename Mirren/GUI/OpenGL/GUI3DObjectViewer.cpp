// The 3D viewer: the object tree drawn by the camera widget.
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"

#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/OpenGL/3DObject.h"

#include <cassert>

namespace Mirren::GUI::OpenGL
{

// Ties an owned object tree to the widget's repainting: a change in the tree reaches the root's
// event, which runs redrawCommand and invalidates the widget. DrawScene then draws the root if it
// is visible.
CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root)
    : root(root), redrawCommand(this, &CGUI3DObjectViewer::RequestRedraw)
{
    assert(root != nullptr);
    root->GetChangedEvent().AddListener(redrawCommand);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
    // The event belongs to the root, so the listener must go before the delete.
    root->GetChangedEvent().RemoveListener(redrawCommand);
    delete root;
    root = nullptr;
}

void CGUI3DObjectViewer::DrawScene()
{
    if (root != nullptr && root->IsVisible())
        root->Draw();
}

} // namespace Mirren::GUI::OpenGL
