/*
 * Shows a modal window filled by one skin and keeps the window's size matched to it. RunModal
 * creates the window, and OnCreate then hands the product texts and the close action to the skin
 * before loading its file, so the product must be set before that. The skin's close action only
 * posts a call; the window is destroyed when that call is run, not while the action is still
 * executing. Size events of the skin widget are followed from construction to destruction.
 */
#include "Mirren/AppEngine/GUISkinAboutDialog.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/GUI/DeferredDestruction.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"

#include <string>

namespace Mirren::AppEngine
{

namespace
{
const char* AboutTextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

CGUISkinAboutDialog::CGUISkinAboutDialog(const char* skinPath, double zoom)
    : CWidgetEventsTarget(CWindow::GetWidgetEventsTarget()),
      skinPath(skinPath != nullptr ? skinPath : ""), zoom(zoom)
{
    widget.GetSizeEvents().AddListener(sizeListener);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
    // The skin goes with the native window, while the dialog is still whole.
    if (IsCreated())
        Destroy();
    widget.GetSizeEvents().RemoveListener(sizeListener);
}

void CGUISkinAboutDialog::SetProductInfo(const DataModel::Objects::IConstProductInfo& info)
{
    product.CopyFrom(info);
}

bool CGUISkinAboutDialog::RunModal(GUI::IObject* owner)
{
    if (!Create(owner != nullptr ? owner->GetOwnerWindowHandle() : Platform::kNoWindow))
        return false;
    GUI::CenterWindow(*this);
    SetVisible(true);
    BringToFront();
    CWindowBase::RunModal(true);
    return true;
}

bool CGUISkinAboutDialog::Create(Platform::WindowHandle owner)
{
    return CreateNativeWindow(owner, GUI::GetDialogWindowKind(0));
}

bool CGUISkinAboutDialog::OnCreate(const GUI::IWindowCreateEvent& event)
{
    CWidgetEventsTarget::OnCreate(event);
    SetTitle((std::string("About ") + AboutTextOrEmpty(product.GetProductName())).c_str());
    // Escape closes it, as it closes the other boxes.
    SetCloseOnEscape(true);
    GUI::IWidget* const content = GetContentWidget();
    if (content == nullptr)
        return false;

    widget.Close();
    widget.SetSkinVariable("SOFTWARE_NAME", AboutTextOrEmpty(product.GetProductName()));
    widget.SetSkinVariable("SOFTWARE_VERSION", AboutTextOrEmpty(product.GetVersion()));
    widget.SetSkinVariable("SOFTWARE_COPYRIGHT", AboutTextOrEmpty(product.GetCopyright()));
    widget.SetSkinVariable("SOFTWARE_COMMENT", AboutTextOrEmpty(product.GetComment()));
    auto* const close = new DataModel::Objects::CAction(&closeCommand, false);
    // Once added, the action stays with the skin's model; a refused one still belongs to this
    // function and is deleted.
    if (!widget.GetSkinData().GetSkinModel()->AddConstAction("CloseWindow", close, nullptr, true))
        delete close;

    if (!widget.LoadFile(skinPath.c_str(), zoom))
        return false;
    if (!widget.CreateInParent(content))
        return false;
    // The skin took its size before the window could follow it.
    OnSkinSizeChanged();
    return true;
}

void CGUISkinAboutDialog::PostDestroy()
{
    (void)GUI::PostDeferredCall(GetThreadInvoker(), this, 0, &CGUISkinAboutDialog::DestroyNow);
}

void CGUISkinAboutDialog::DestroyNow(int)
{
    // The window may have been closed in another way between the posting and this call.
    if (IsCreated())
        Destroy();
}

void CGUISkinAboutDialog::OnSkinSizeChanged()
{
    // The listener is attached before any window exists, and without one there is no frame to
    // measure.
    if (!IsCreated())
        return;
    const Core::C2DSize skin = widget.GetSize();
    const Core::C2DSize outer = GetSize();
    const Core::C2DSize client = GetClientSize();
    // Outer minus client size is the frame. With an outer width of 216 and a client width of 200,
    // a skin 400 wide needs a window of 416.
    SetSize({skin.width + outer.width - client.width, skin.height + outer.height - client.height});
}

} // namespace Mirren::AppEngine
