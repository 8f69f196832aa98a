// What the cells of windowed and light widgets share: a group cell that also places, sizes and
// shows one widget, and takes an outside change of the widget's size back into the layout.
#pragma once

#include "Mirren/Layout/GroupLayoutCell.h"

#include <memory>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::GUI
{

class IObject;

// The cells of the widget's children are this cell's children, laid out in the widget's own
// coordinates. The widget is not owned: it outlives the cell, or the cell is destroyed first.
// While auto layout is on the cell listens to the widget's size events. GUI thread only.
class CBaseWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
    // Stops listening to the widget.
    ~CBaseWidgetLayoutCell() override;

    // The visibility wanted for the widget while its cell is shown; the cell keeps its place in
    // the layout either way (SetDisplayed takes it out).
    virtual void SetWidgetVisible(bool isVisible);
    [[nodiscard]] virtual bool IsWidgetVisible() const { return widgetVisible; }

    // A resizable widget may be resized from outside: its size becomes the cell's fixed size,
    // within the cell's limits, and the widget is put back within them.
    void SetResizable(bool isResizable) { resizable = isResizable; }
    [[nodiscard]] bool IsResizable() const { return resizable; }

    // An explicit default width or height no longer follows the widget's size.
    void SetDefaultSize(const Core::C2DSize& size) override;
    void SetDefaultWidth(int32_t width) override;
    void SetDefaultHeight(int32_t height) override;

    void UpdateSize() override;
    void UpdateVisibility() override;
    void Layout(const Geometry::XYCoordinates& origin, const Core::C2DPoint& position) override;
    void SetAutoLayout(bool enable, bool update) override;

protected:
    // The default size starts as the widget's size; both automatic sizes are off, so that the
    // cell is as large as the widget.
    CBaseWidgetLayoutCell(IObject& widget, const Core::C2DSize& widgetSize, int32_t hMargin,
                          int32_t vMargin, int32_t spacing, Layout::ELayoutType layoutType);

    // The size the default size follows, in the widget's (scaled) units.
    [[nodiscard]] virtual Core::C2DSize GetWidgetSize() const = 0;
    // Whether Layout moves the widget.
    [[nodiscard]] virtual bool PlacesWidget() const { return true; }
    // Whether the cell decides the widget's visibility.
    [[nodiscard]] virtual bool ShowsWidget() const { return true; }
    // After an outside change of the widget's size was taken into the default size.
    virtual void OnDefaultSizeFollowed() {}

    // Resizes the widget without taking its size event for an outside change.
    void ResizeWidget(const Core::C2DSize& scaledSize);
    // The cell's size in the widget's units: negative components 0, times the global scaling,
    // rounded.
    [[nodiscard]] Core::C2DSize GetScaledSize() const;
    // A size in the widget's units divided by the global scaling and rounded; (0, 0) when the
    // scaling is not positive.
    [[nodiscard]] Core::C2DSize Unscale(const Core::C2DSize& scaledSize) const;

private:
    // The widget's size events while auto layout is on.
    void OnWidgetSizeChanged();
    // The widget's size in the cell's units, keeping the default width and height that were set
    // explicitly when keepExplicit is set.
    [[nodiscard]] Core::C2DSize GetFollowedSize(bool keepExplicit) const;

    bool resizable = false;
    std::unique_ptr<Core::ICommand> sizeListener;
    IObject& widget;
    bool defaultWidthSet = false;
    bool defaultHeightSet = false;
    bool widgetVisible;
    // Set while the cell resizes the widget itself.
    bool resizingWidget = false;
};

} // namespace Mirren::GUI
