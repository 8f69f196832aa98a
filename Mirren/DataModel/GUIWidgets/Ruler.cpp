// The ruler's labels: the label parameter takes each value in turn and the text drawer writes its
// text, moved along the axis from one label's place to the next.
#include "Mirren/DataModel/GUIWidgets/Ruler.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/GUIWidgets/PixelRounding.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SourceColor.h"

namespace Mirren::DataModel::GUIWidgets
{

// The viewer reads labelParam and the drawer takes its text from the viewer, so writing a value to
// labelParam is all it takes to change the text that is drawn next.
CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& config)
    : config(config), labelViewer(&labelParam), labelDrawer(&labelViewer, false)
{
    config.GetConfigChangedEvent().AddListener(redrawOnChange);
    labelDrawer.SetRenderFlag(true);
}

CGUIRulerGraphics::~CGUIRulerGraphics()
{
    // The configuration outlives this object, so a listener left behind would be called on a
    // destroyed drawer.
    config.GetConfigChangedEvent().RemoveListener(redrawOnChange);
}

int CGUIRulerGraphics::GetLabelPlace(double position, int length, int span) const
{
    const int offset = RoundToPixel(position * span);
    return isVertical != 0 ? length - offset - margin : offset + margin;
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Objects::IConstParamInfo* const info = config.GetParamInfo();
    if (info == nullptr)
        return;
    const Core::C2DSize size = GetSize();
    double count = config.GetVisiblePositionsCount();
    if (count == -1.0)
        count = size.width;
    // A count of 1 would divide by zero in the step below.
    if (count <= 1.0)
        return;
    // Five positions give a step of 0.25. From a start of 0.5 the loops then draw 0.5, 0.75, 1,
    // 0.25 and 0, in that order.
    const double step = 1.0 / (count - 1.0);
    labelParam.GetWritableInfo().CopyWithoutMetadata(*info);

    const bool isHorizontal = isVertical == 0;
    labelDrawer.SetHVFlags(false, false);
    labelDrawer.SetSize(size);
    // From here the drawer's size along the axis follows its text, which the centring below reads
    // through GetSize.
    labelDrawer.SetHVFlags(isHorizontal, !isHorizontal);
    const int length = isHorizontal ? size.width : size.height;
    const int span = length - 2 * margin - 1;

    const double start = config.GetDefaultPosition(false);
    labelParam.SetValue(config.PositionToValue(start));
    // The text must be current before the height is measured for the vertical centring.
    labelViewer.Update();
    // A vertical ruler centres every label by the first one's height.
    const int verticalCentring = isCentered && !isHorizontal ? labelDrawer.GetSize().height / 2 : 0;
    // Horizontal centring measures the text of the moment, so the label's value has to be written
    // before this is called.
    const auto placeLabel = [&](double position)
    {
        const int place = GetLabelPlace(position, length, span);
        if (!isCentered)
            return place;
        return isHorizontal ? place - labelDrawer.GetSize().width / 2 : place - verticalCentring;
    };
    Graphics::IDrawTransform& transform = surface.GetTransform();
    const auto moveBy = [&transform, isHorizontal](int distance)
    {
        if (isHorizontal)
            transform.Translate(distance, 0.0);
        else
            transform.Translate(0.0, distance);
    };

    const int startPlace = placeLabel(start);
    moveBy(startPlace);
    labelDrawer.Draw(surface);
    int previousPlace = startPlace;
    // The half step of tolerance keeps the end label when repeated addition lands slightly beyond
    // 1.
    for (double position = start + step; position <= 1.0 + step / 2.0; position += step)
    {
        labelParam.SetValue(config.PositionToValue(position));
        const int place = placeLabel(position);
        moveBy(place - previousPlace);
        labelDrawer.Draw(surface);
        previousPlace = place;
    }
    // Translations add up, so previousPlace still holds the last label of the loop above and the
    // first move here leads back across the start.
    for (double position = start - step; position >= -step / 2.0; position -= step)
    {
        labelParam.SetValue(config.PositionToValue(position));
        const int place = placeLabel(position);
        moveBy(place - previousPlace);
        labelDrawer.Draw(surface);
        previousPlace = place;
    }
}

void CGUIRulerGraphics::SetVertical(int newIsVertical)
{
    if (newIsVertical == isVertical)
        return;
    isVertical = newIsVertical;
    InvalidateAll();
}

void CGUIRulerGraphics::SetMargin(int pixels)
{
    if (pixels == margin)
        return;
    margin = pixels;
    InvalidateAll();
}

void CGUIRulerGraphics::SetCenteredLabels(bool newIsCentered)
{
    if (newIsCentered == isCentered)
        return;
    isCentered = newIsCentered;
    InvalidateAll();
}

void CGUIRulerGraphics::SetColor(const Core::CColor& color)
{
    if (Graphics::HasSameRGB(color, labelDrawer.GetTextColor()))
        return;
    labelDrawer.SetTextColor(color);
    InvalidateAll();
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font)
{
    labelDrawer.SetFont(font);
    InvalidateAll();
}

void CGUIRulerGraphics::FitHeightToLabel()
{
    // Measures the text of the value that labelParam holds now, which after a Draw is the last
    // label drawn and not the widest or tallest.
    labelDrawer.SetHVFlagsBoth(true);
    const int height = labelDrawer.GetSize().height;
    if (height != 0)
        SetSize({GetSize().width, height});
    labelDrawer.SetHVFlagsBoth(false);
}

// The graphics member is declared after config, so it is destroyed first and can still remove its
// listener.
CGUIRuler::CGUIRuler(const Objects::IConstParamInfo* info) : config(info), graphics(config)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIRuler::~CGUIRuler()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
