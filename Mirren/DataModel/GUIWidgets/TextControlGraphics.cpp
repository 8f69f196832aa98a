/*
 * Draws a control's text through an inner text drawer and keeps this graphic's size, colour and
 * redraw requests in step with it. State changes pick a colour from a table and hand it to the
 * text drawer, while the drawer's size and redraw events travel outwards through listeners. The
 * constructor attaches these listeners and then copies the current size and colour once, since
 * earlier changes were not heard.
 */
#include "Mirren/DataModel/GUIWidgets/TextControlGraphics.h"

#include "Mirren/Core/ArgEventProvider.h"

namespace Mirren::DataModel::GUIWidgets
{

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<const char*>* text,
    CPushableWidgetState& state, bool fitsText)
    : textDrawer(text, fitsText), state(state)
{
    textDrawer.GetRedrawEvents().AddListener(redrawRelay);
    textDrawer.GetSizeEvents().AddListener(sizeListener);
    state.GetValueChangedEvent().AddListener(stateListener);
    C2DGraphicsBase::SetSize(textDrawer.GetSize());
    OnStateChanged();
}

CTextControlGraphics::~CTextControlGraphics()
{
    textDrawer.GetRedrawEvents().RemoveListener(redrawRelay);
    textDrawer.GetSizeEvents().RemoveListener(sizeListener);
    state.GetValueChangedEvent().RemoveListener(stateListener);
}

void CTextControlGraphics::Draw(Graphics::IDrawSurface& surface)
{
    textDrawer.Draw(surface);
}

bool CTextControlGraphics::HitTest(const Core::C2DPoint& point)
{
    return textDrawer.HitTest(point);
}

bool CTextControlGraphics::SetOpacity(double alpha)
{
    return textDrawer.SetOpacity(alpha);
}

bool CTextControlGraphics::IsTransparent()
{
    return textDrawer.IsTransparent();
}

void CTextControlGraphics::SetSize(const Core::C2DSize& size)
{
    textDrawer.SetSize(size);
    // Set last, so the requested size stands here even if the text drawer reported another one
    // through OnTextSizeChanged during its own resize.
    C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::SetStateTextColor(int stateIndex, const Core::CColor& color)
{
    if (stateIndex < 0 || stateIndex >= kStateCount || stateTextColors[stateIndex] == color)
        return;
    stateTextColors[stateIndex] = color;
    // Reapplies the current state's colour, whichever entry was changed; an entry for another
    // state waits in the table until that state arrives.
    OnStateChanged();
}

void CTextControlGraphics::OnStateChanged()
{
    const int index = state.GetValue();
    // A state outside 0 to 4 leaves the previous colour in place.
    if (index >= 0 && index < kStateCount)
        textDrawer.SetTextColor(stateTextColors[index]);
}

void CTextControlGraphics::OnTextSizeChanged()
{
    // Calls the base directly: this class's own SetSize would pass the size back to the text
    // drawer that has just reported it.
    C2DGraphicsBase::SetSize(textDrawer.GetSize());
}

void CTextControlGraphics::RelayRedraw(const Core::C2DRectangle& area)
{
    // The base's redraw events are a notifier as well; the text drawer's requests are ours.
    dynamic_cast<Core::TIArgNotify<const Core::C2DRectangle&>&>(GetRedrawEvents()).Notify(area);
}

} // namespace Mirren::DataModel::GUIWidgets
