// The layout attributes of skin elements: the placement of a cell in its group, the settings of
// group cells, and the cells the builder makes around widgets, each with the layout values the
// skin refers to. Not RT: skin build time only.
#include "Mirren/AppEngine/LayoutExposure.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetLayoutCell.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WidgetLayoutCell.h"
#include "Mirren/Layout/GroupLayoutCell.h"

#include <cmath>
#include <cstdint>

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;

// What the cell of a widget is built with.
struct CWidgetCellShape
{
    int32_t hMargin = 0;
    int32_t vMargin = 0;
    int32_t spacing = 0;
    Layout::ELayoutType layoutType = Layout::kVertical;
};

[[nodiscard]] CWidgetCellShape ReadWidgetCellShape(const IConstNamedAttributes& attributes)
{
    CWidgetCellShape shape;
    if (attributes.IsValue("layout_type", "row"))
        shape.layoutType = Layout::kHorizontal;
    else if (attributes.IsValue("layout_type", "layer_stack"))
        shape.layoutType = Layout::kStack;
    const int32_t margin = attributes.GetIntValue("margin", 0);
    shape.hMargin = attributes.GetIntValue("h_margin", margin);
    shape.vMargin = attributes.GetIntValue("v_margin", margin);
    shape.spacing = attributes.GetIntValue("spacing", 0);
    return shape;
}

// A widget's size in pixels back in the skin's units: halves away from zero; 0 when the scale
// is not positive.
[[nodiscard]] int32_t UnscaleWidgetLength(int32_t pixels, double scale)
{
    if (!(scale > 0.0))
        return 0;
    return static_cast<int32_t>(std::round(pixels / scale));
}

template<typename Cell, typename Widget>
Cell* CreateCellOfWidget(CSkinUIElementsHandler& handler, Widget* widget,
                         const IConstNamedAttributes& attributes, bool isAutoSize,
                         bool isInitialWidth, bool isInitialHeight)
{
    const CWidgetCellShape shape = ReadWidgetCellShape(attributes);
    auto* const cell =
        new Cell(widget, shape.hMargin, shape.vMargin, shape.spacing, shape.layoutType);
    if (isAutoSize)
    {
        cell->SetAutoWidth(attributes.GetDoubleValue("width", -1.0) == -1.0);
        cell->SetAutoHeight(attributes.GetDoubleValue("height", -1.0) == -1.0);
    }
    if (isInitialWidth || isInitialHeight)
    {
        const double scale = handler.GetPixelScaleFactor();
        const Core::C2DSize size = widget->GetSize();
        if (isInitialWidth)
            cell->SetDefaultWidth(UnscaleWidgetLength(size.GetWidth(), scale));
        if (isInitialHeight)
            cell->SetDefaultHeight(UnscaleWidgetLength(size.GetHeight(), scale));
    }
    if (attributes.IsTrue("enable_resize"))
        cell->SetResizable(true);
    // The cell's own scaling is set before its group places it: a top-level cell is scaled by
    // the zoom on top of it.
    const bool isLaidOut = handler.ApplyGroupCellAttributes(*cell, attributes);
    const bool isAdded = handler.AddCell(cell, attributes);
    if (!isLaidOut || !isAdded ||
        !ExposeWidgetVisibleValue(handler.GetModelFactory(), *cell, attributes))
        return nullptr;
    return cell;
}

} // namespace

bool CSkinUIElementsHandler::ApplyLayoutOptions(Layout::ILayoutOptions* options,
                                                const IConstNamedAttributes& attributes)
{
    return ExposePlacementValues(modelFactory, options, attributes);
}

bool CSkinUIElementsHandler::ApplyGroupCellAttributes(Layout::CGroupLayoutCell& cell,
                                                      const IConstNamedAttributes& attributes)
{
    return ExposeGroupLayoutValues(modelFactory, cell, attributes);
}

bool CSkinUIElementsHandler::ApplyCellAttributes(Layout::IGroupLayoutCell& cell,
                                                 const IConstNamedAttributes& attributes)
{
    return ExposeGroupCellValues(modelFactory, cell, attributes);
}

GUI::CLightWidgetLayoutCell* CSkinUIElementsHandler::CreateLightWidgetCell(
    GUI::ILightWidget* widget, const IConstNamedAttributes& attributes, bool isAutoSize,
    bool isInitialWidth, bool isInitialHeight)
{
    return CreateCellOfWidget<GUI::CLightWidgetLayoutCell>(*this, widget, attributes, isAutoSize,
                                                           isInitialWidth, isInitialHeight);
}

GUI::CWidgetLayoutCell*
CSkinUIElementsHandler::CreateWidgetCell(GUI::IWidget* widget,
                                         const IConstNamedAttributes& attributes, bool isAutoSize,
                                         bool isInitialWidth, bool isInitialHeight)
{
    return CreateCellOfWidget<GUI::CWidgetLayoutCell>(*this, widget, attributes, isAutoSize,
                                                      isInitialWidth, isInitialHeight);
}

} // namespace Mirren::AppEngine
