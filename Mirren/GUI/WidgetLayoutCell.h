// The layout cell of a windowed widget: the layout decides where the widget's native window is,
// how large it is and whether it shows, and a change of the window's own size feeds back into the
// layout. A framed window in an automatic cell gets its frame on top of the content.
#pragma once

#include "Mirren/GUI/BaseWidgetLayoutCell.h"

namespace Mirren::GUI
{

class IWidget;

// The widget is not owned (see the base). GUI thread only.
class CWidgetLayoutCell : public CBaseWidgetLayoutCell
{
public:
    // widget must not be null.
    CWidgetLayoutCell(IWidget* widget, int32_t hMargin, int32_t vMargin, int32_t spacing,
                      Layout::ELayoutType layoutType);

    // Whether Layout moves the widget (initially true); without it the widget is sized only.
    void SetPlacesWidget(bool places) { placesWidget = places; }
    // Whether the cell decides the widget's visibility (initially true).
    void SetShowsWidget(bool shows) { showsWidget = shows; }
    // The skin builder's own record of the element; the cell only keeps it.
    void SetBuilderContext(void* context) { builderContext = context; }
    [[nodiscard]] void* GetBuilderContext() const { return builderContext; }

    void UpdateSize() override;

protected:
    [[nodiscard]] Core::C2DSize GetWidgetSize() const override;
    [[nodiscard]] bool PlacesWidget() const override { return placesWidget; }
    [[nodiscard]] bool ShowsWidget() const override { return showsWidget; }

private:
    // In an automatic dimension the window's frame comes on top of the content, so that the
    // client area holds all of it.
    void AddFrameAllowance();

    IWidget& widget;
    bool placesWidget = true;
    bool showsWidget = true;
    void* builderContext = nullptr;
};

} // namespace Mirren::GUI
