/*
 * Shows a knob by steering a film strip drawer: the viewer's position picks the frame and the
 * widget state picks the strip. Changes of either run the same refresh, which hands both indexes
 * to the strip. Redraw requests raised by the strip travel the other way and are relayed through
 * this object's own redraw events.
 */
#include "Mirren/DataModel/GUIWidgets/ParamKnobGraphics.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"

namespace Mirren::DataModel::GUIWidgets
{

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer& viewer,
    CPushableWidgetState& state)
    : viewer(viewer), state(state)
{
    viewer.GetPositionChangedEvent().AddListener(refreshCommand);
    state.GetValueChangedEvent().AddListener(refreshCommand);
    filmStrip.GetRedrawEvents().AddListener(redrawRelay);
    // The events report only later changes, so the initial frame and strip are set here.
    Refresh();
}

CParamKnobGraphics::~CParamKnobGraphics()
{
    // Viewer and state outlive this object, so a listener left behind would refer to a destroyed
    // command.
    viewer.GetPositionChangedEvent().RemoveListener(refreshCommand);
    state.GetValueChangedEvent().RemoveListener(refreshCommand);
    filmStrip.GetRedrawEvents().RemoveListener(redrawRelay);
}

void CParamKnobGraphics::Draw(Graphics::IDrawSurface& surface)
{
    filmStrip.Draw(surface);
}

bool CParamKnobGraphics::HitTest(const Core::C2DPoint& point)
{
    return filmStrip.HitTest(point);
}

bool CParamKnobGraphics::SetOpacity(double alpha)
{
    return filmStrip.SetOpacity(alpha);
}

bool CParamKnobGraphics::IsTransparent()
{
    return filmStrip.IsTransparent();
}

void CParamKnobGraphics::SetSize(const Core::C2DSize& size)
{
    filmStrip.SetSize(size);
    C2DGraphicsBase::SetSize(size);
}

void CParamKnobGraphics::SetImagesCount(int count)
{
    filmStrip.GetImages().SetCount(kStateCount);
    viewer.SetPositionsCount(count);
    // Refresh scales by this count, so it must be stored before the refresh below.
    imagesCount = count;
    filmStrip.SetFrameCount(count);
    // The frame of the current position in the new count, without waiting for the next change.
    Refresh();
}

bool CParamKnobGraphics::SetImage(int stateIndex, Graphics::ISharedImageResource* image)
{
    return filmStrip.GetImages().SetImage(stateIndex, image, nullptr);
}

void CParamKnobGraphics::FitToImages()
{
    filmStrip.FitSizeToFrames();
    // The strip has already sized itself, so only the base's copy is brought into line.
    C2DGraphicsBase::SetSize(filmStrip.GetSize());
}

void CParamKnobGraphics::Refresh()
{
    const double position = viewer.GetPosition();
    // Scales to the last frame index and rounds: 5 images at position 0.7 give 2.8 + 0.5 = 3.3, so
    // frame 3.
    filmStrip.SetFrameIndex(static_cast<int>(position * (imagesCount - 1) + 0.5));
    filmStrip.SetImageIndex(state.GetValue());
}

void CParamKnobGraphics::RelayRedraw(const Core::C2DRectangle& area)
{
    // The base's redraw events are a notifier as well; the film strip's requests are ours.
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetRedrawEvents()).Notify(area);
}

} // namespace Mirren::DataModel::GUIWidgets
