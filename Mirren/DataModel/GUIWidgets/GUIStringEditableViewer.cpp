// The editable string viewer: its drawer, its mouse handling and the dialog it opens.
#include "Mirren/DataModel/GUIWidgets/GUIStringEditableViewer.h"

#include "Mirren/DataModel/GUIWidgets/GUISysStringFineEditDialog.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/LightWidgets/SystemTextColors.h"

#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIStringEditableViewer::CGUIStringEditableViewer(Controls::String* string, bool transparent,
    bool fitsText)
    : stringControl(string), textDrawer(&stringControl, fitsText), mouseEvents(*this)
{
    textDrawer.SetRenderFlag(transparent);
    GUI::LightWidgets::ApplySystemTextColors(textDrawer);
    SetMouseSensitive(true);
    ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
    // Runs while the text drawer still exists, since members are destroyed after this body.
    DisconnectGraphics();
}

CGUISysStringFineEditDialog* CGUIStringEditableViewer::GetDialog() const
{
    return mouseEvents.GetDialog();
}

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(CGUIStringEditableViewer& owner)
    : viewer(owner)
{
}

CGUIStringEditableViewer::CMouseEvents::~CMouseEvents() = default;

// Creates the dialog hidden, places it and only then shows it, so it does not appear first at
// another position.
void CGUIStringEditableViewer::CMouseEvents::OpenEditor(const GUI::IMouseEvent& event)
{
    // Destroys the old dialog before the new one is built; the assignment alone would build the
    // new one first, and two would exist for a moment.
    dialog.reset();
    dialog = std::make_unique<CGUISysStringFineEditDialog>(viewer.stringControl.GetWritableString());
    GUI::IWidget* const host = viewer.GetParentWidget();
    // The native handle comes from the parent widget, and its root ancestor becomes the owner.
    // Without a parent the dialog gets no owner and no anchor window.
    const Platform::WindowHandle owner = host != nullptr
        ? Platform::GetAncestor(host->GetNativeHandle(), Platform::Ga::Root)
        : Platform::kNoWindow;
    if (host != nullptr)
        dialog->SetAnchorWindow(host->GetNativeHandle());
    dialog->SetVisible(false);
    dialog->Create(owner);
    Core::C2DPoint origin;
    viewer.GetScreenPosition(origin);
    const Core::C2DPoint pointer = event.GetPosition();
    // The pointer position is added to the widget's screen origin: an origin of (300, 200) and a
    // pointer at (12, 5) put the dialog at (312, 205).
    dialog->SetPosition({origin.x + pointer.x, origin.y + pointer.y});
    dialog->SetTopMost();
    dialog->SetVisible(true);
}

// The base class gets the click in either mode, after the editor has opened.
void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(const GUI::IMouseEvent& event)
{
    if (viewer.editsOnSingleClick)
        OpenEditor(event);
    CMouseTarget::OnLeftClick(event);
}

// Opens the editor only when single clicks do not, so a double click in single-click mode adds no
// further opening here.
void CGUIStringEditableViewer::CMouseEvents::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    if (!viewer.editsOnSingleClick)
        OpenEditor(event);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const GUI::IMouseEvent&)
{
    // The default comes from the control's own string info, and the capture pair encloses the
    // write so that it forms one gesture.
    Controls::CStringControl& control = viewer.stringControl;
    control.BeginCapture();
    control.SetValue(control.GetInfo().GetDefault());
    control.EndCapture();
}

} // namespace Mirren::DataModel::GUIWidgets
