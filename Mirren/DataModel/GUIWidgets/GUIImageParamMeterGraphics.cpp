// The image meter's drawer: the frame of the position, the strip of the state.
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeterGraphics.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/InactiveWidgetState.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer,
    CInactiveWidgetState& state)
    : viewer(viewer), state(state)
{
    filmStrip.GetImages().SetCount(2 * imagesCount);
    filmStrip.SetFrameCount(imagesCount);
    viewer.GetPositionChangedEvent().AddListener(refreshCommand);
    state.GetValueChangedEvent().AddListener(refreshCommand);
    filmStrip.GetRedrawEvents().AddListener(redrawRelay);
    Refresh();
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics()
{
    viewer.GetPositionChangedEvent().RemoveListener(refreshCommand);
    state.GetValueChangedEvent().RemoveListener(refreshCommand);
    filmStrip.GetRedrawEvents().RemoveListener(redrawRelay);
}

void CGUIImageParamMeterGraphics::Draw(Graphics::IDrawSurface& surface)
{
    filmStrip.Draw(surface);
}

bool CGUIImageParamMeterGraphics::HitTest(const Core::C2DPoint& point)
{
    return filmStrip.HitTest(point);
}

bool CGUIImageParamMeterGraphics::SetOpacity(double alpha)
{
    return filmStrip.SetOpacity(alpha);
}

bool CGUIImageParamMeterGraphics::IsTransparent()
{
    return filmStrip.IsTransparent();
}

void CGUIImageParamMeterGraphics::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    filmStrip.SetSize(size);
}

void CGUIImageParamMeterGraphics::SetImagesCount(int count)
{
    // A skin may give 0 or less; the strip is then one frame, so nothing divides by the count.
    const int frames = count > 1 ? count : 1;
    filmStrip.GetImages().SetCount(2 * frames);
    viewer.SetPositionsCount(frames);
    filmStrip.SetFrameCount(frames);
    imagesCount = frames;
    // The viewer announces only a moved position, and that with the old count: the frame is
    // taken again with the new one.
    Refresh();
}

bool CGUIImageParamMeterGraphics::SetImage(int index, Graphics::ISharedImageResource* image)
{
    return filmStrip.GetImages().SetImage(index, image, nullptr);
}

void CGUIImageParamMeterGraphics::FitToImages()
{
    filmStrip.FitSizeToFrames();
    C2DGraphicsBase::SetSize(filmStrip.GetSize());
}

void CGUIImageParamMeterGraphics::Refresh()
{
    const double position = viewer.GetPosition();
    frameIndex = static_cast<int>(position * (imagesCount - 1) + 0.5);
    filmStrip.SetFrameIndex(frameIndex);
    filmStrip.SetImageIndex(state.GetValue());
}

void CGUIImageParamMeterGraphics::RelayRedraw(const Core::C2DRectangle& area)
{
    // The base's redraw events are a notifier as well; the film strip's requests are ours.
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetRedrawEvents()).Notify(area);
}

} // namespace Mirren::DataModel::GUIWidgets
