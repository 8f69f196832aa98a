/*
 * Shows one of a fixed set of images, chosen by the value of a pushable state. The state's change
 * event drives the image index, and drawing and hit testing go to the inner image drawer. That
 * drawer's redraw requests are passed on through this object's own events, where outside listeners
 * register.
 */
#include "Mirren/DataModel/GUIWidgets/PushableImageWidgetGraphics.h"

#include "Mirren/Core/ArgEventProvider.h"

namespace Mirren::DataModel::GUIWidgets
{

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(CPushableWidgetState& state)
    : state(state)
{
    images.GetImages().SetCount(kStateCount);
    state.GetValueChangedEvent().AddListener(stateListener);
    images.GetRedrawEvents().AddListener(redrawRelay);
    // The listener reports later changes only, so the present value is taken over by hand. The
    // state's value serves directly as the slot index, so the two numberings must agree.
    images.SetImageIndex(state.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
    // The state outlives this drawer and would otherwise keep calling a destroyed command.
    state.GetValueChangedEvent().RemoveListener(stateListener);
    images.GetRedrawEvents().RemoveListener(redrawRelay);
}

void CPushableImageWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
    images.Draw(surface);
}

bool CPushableImageWidgetGraphics::HitTest(const Core::C2DPoint& point)
{
    return images.HitTest(point);
}

bool CPushableImageWidgetGraphics::SetOpacity(double alpha)
{
    return images.SetOpacity(alpha);
}

bool CPushableImageWidgetGraphics::IsTransparent()
{
    return images.IsTransparent();
}

void CPushableImageWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    images.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

bool CPushableImageWidgetGraphics::SetImage(int index, Graphics::ISharedImageResource* image,
    Graphics::I2DDrawer* mask)
{
    if (index < 0 || index >= kStateCount)
        return false;
    return images.GetImages().SetImage(index, image, mask);
}

void CPushableImageWidgetGraphics::UpdateSize()
{
    SetSize(images.GetMaxImageSize());
}

void CPushableImageWidgetGraphics::OnStateChanged()
{
    images.SetImageIndex(state.GetValue());
}

// The area is passed on unchanged. The cast is to a reference, so it throws std::bad_cast if the
// base's events are not such a notifier.
void CPushableImageWidgetGraphics::RelayRedraw(const Core::C2DRectangle& area)
{
    // The base's redraw events are a notifier as well; the image drawer's requests are ours.
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetRedrawEvents()).Notify(area);
}

} // namespace Mirren::DataModel::GUIWidgets
