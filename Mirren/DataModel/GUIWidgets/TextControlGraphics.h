// The picture of a parameter text control: the value's text drawn by a text drawer whose text
// colour follows the widget state.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/TextDrawer.h"

namespace Mirren::DataModel::GUIWidgets
{

// Text source and state are not owned and outlive the drawer. Drawing, hit testing, opacity and
// transparency are the text drawer's. GUI thread only.
class CTextControlGraphics final : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kStateCount = 5;

    // fitsText: the drawer takes the size of its text at each change.
    CTextControlGraphics(Core::TIConstValue<const char*>* text, CPushableWidgetState& state,
        bool fitsText);
    ~CTextControlGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override;
    // The text drawer's size, then its own.
    void SetSize(const Core::C2DSize& size) override;

    // The text colour of a state (PushableWidget::EStateValue); a state outside the five is
    // ignored. Only the current state's colour reaches the screen.
    void SetStateTextColor(int stateIndex, const Core::CColor& color);
    [[nodiscard]] Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }

private:
    void OnStateChanged();
    void OnTextSizeChanged();
    void RelayRedraw(const Core::C2DRectangle& area);

    Graphics::CTextDrawer textDrawer;
    Core::CColor stateTextColors[kStateCount] = {};
    Core::TArgCommand<CTextControlGraphics, const Core::C2DRectangle&> redrawRelay{
        this, &CTextControlGraphics::RelayRedraw};
    Core::TCommand<CTextControlGraphics> stateListener{this, &CTextControlGraphics::OnStateChanged};
    Core::TCommand<CTextControlGraphics> sizeListener{
        this, &CTextControlGraphics::OnTextSizeChanged};
    CPushableWidgetState& state;
};

} // namespace Mirren::DataModel::GUIWidgets
