// The frame of a skin's UI: layout cells (columns, rows, layer stacks, cells, tables and their
// rows), plain widgets and top-level windows.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/DrawerExposure.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/WindowContentAttributes.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/GUI/GenericWindow.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/TableLayoutCell.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Mirren::AppEngine
{

namespace
{

using Containers::IConstNamedAttributes;

// An attribute that is present but empty counts as not set.
bool IsContainerAttributeSet(const IConstNamedAttributes& attributes, const char* name)
{
    const char* const value = attributes.GetValue(name);
    return value != nullptr && value[0] != '\0';
}

// The row height: "<n>%" a fraction of the table, a whole integer a height of its own, anything
// else neither.
void ReadTableRowHeight(const char* text, Layout::CTableRowOptions& options)
{
    // Without a height attribute the options keep their defaults.
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '%')
    {
        // The conversion stops at the percent sign, so "25%" gives 25 * 0.01 = 0.25, rounded to
        // float precision before it is stored.
        options.heightFraction =
            static_cast<double>(static_cast<float>(std::strtod(text, nullptr) * 0.01));
        return;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good height look bad. Text without leading digits, or a number too large for long, leaves
    // the height unset.
    errno = 0;
    const long height = std::strtol(text, &end, 10);
    if (end != text && errno == 0)
        options.height = static_cast<int32_t>(height);
}

// The group cell of a container element.
bool StartGroupCellOf(CSkinUIElementsHandler& handler, const IConstNamedAttributes& attributes,
                      Layout::ELayoutType type)
{
    // Shared by columns, rows, layer stacks and cells, which differ only in the layout type. The
    // text state is pushed first, before the cell is made and added.
    handler.PushTextState(attributes, false);
    // Fractions are cut off: a width of 120.7 becomes 120.
    const auto width = static_cast<int32_t>(attributes.GetStrictDoubleValue("width", 0.0));
    const auto height = static_cast<int32_t>(attributes.GetStrictDoubleValue("height", 0.0));
    const int32_t margin = attributes.GetIntValue("margin", 0);
    // The common margin is the fallback for each direction: margin 4 with h_margin 10 gives 10
    // horizontally and 4 vertically.
    const int32_t hMargin = attributes.GetIntValue("h_margin", margin);
    const int32_t vMargin = attributes.GetIntValue("v_margin", margin);
    const int32_t spacing = attributes.GetIntValue("spacing", 0);
    auto* const cell = new Layout::CGroupLayoutCell(width, height, hMargin, vMargin, spacing, type);
    bool result = handler.ApplyGroupCellAttributes(*cell, attributes);
    // The text is checked, not the number, because an absent width also reads as 0. So width "0"
    // is a fixed width of zero, while an absent or empty one sizes itself.
    cell->SetAutoWidth(attributes.GetValue("width") == nullptr ||
                       attributes.GetValue("width")[0] == '\0');
    cell->SetAutoHeight(attributes.GetValue("height") == nullptr ||
                        attributes.GetValue("height")[0] == '\0');
    // AddCell comes first in the expression so that the cell joins the layout even if applying its
    // attributes failed.
    result = handler.AddCell(cell, attributes) && result;
    return result;
}

} // namespace

bool CSkinUIElementsHandler::StartColumn(const CAttributes& attributes)
{
    return StartGroupCellOf(*this, attributes, Layout::kVertical);
}

bool CSkinUIElementsHandler::StartRow(const CAttributes& attributes)
{
    return StartGroupCellOf(*this, attributes, Layout::kHorizontal);
}

bool CSkinUIElementsHandler::StartLayerStack(const CAttributes& attributes)
{
    return StartGroupCellOf(*this, attributes, Layout::kStack);
}

bool CSkinUIElementsHandler::StartCell(const CAttributes& attributes)
{
    // Any layout_type other than "row" or "layer_stack", or none at all, gives a vertical cell.
    Layout::ELayoutType type = Layout::kVertical;
    if (attributes.IsValue("layout_type", "row"))
        type = Layout::kHorizontal;
    else if (attributes.IsValue("layout_type", "layer_stack"))
        type = Layout::kStack;
    return StartGroupCellOf(*this, attributes, type);
}

bool CSkinUIElementsHandler::StartTable(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    const int32_t margin = attributes.GetIntValue("margin", 0);
    const int32_t hMargin = attributes.GetIntValue("h_margin", margin);
    const int32_t vMargin = attributes.GetIntValue("v_margin", margin);
    const int32_t spacing = attributes.GetIntValue("spacing", 0);
    // Here -1 stands for "not given", which keeps an explicit 0 usable. With spacing 6 and
    // v_spacing 2 the table gets 6 horizontally and 2 vertically.
    int32_t hSpacing = attributes.GetIntValue("h_spacing", -1);
    int32_t vSpacing = attributes.GetIntValue("v_spacing", -1);
    if (hSpacing == -1)
        hSpacing = spacing;
    if (vSpacing == -1)
        vSpacing = spacing;
    auto* const table = new Layout::CTableLayoutCell(0, 0, hMargin, vMargin, hSpacing, vSpacing);
    // Makes this the current table, which is how StartTableRow finds where to add its rows.
    PushTable(table);
    bool result = ApplyCellAttributes(*table, attributes);
    const int32_t width = attributes.GetIntValue("width", -1);
    const int32_t height = attributes.GetIntValue("height", -1);
    // Unlike the group cells, a table tests the number: -1, the default, means automatic, and it
    // is also what goes into the default size.
    table->SetAutoWidth(width == -1);
    table->SetAutoHeight(height == -1);
    table->SetDefaultSize({width, height});
    result = AddCell(table, attributes) && result;
    return result;
}

bool CSkinUIElementsHandler::StartTableRow(const CAttributes& attributes)
{
    // Pushed before the table check, so a row rejected for standing outside a table leaves a text
    // state behind too.
    PushTextState(attributes, false);
    Layout::CTableLayoutCell* const table = GetCurrentTable();
    if (table == nullptr)
    {
        if (log != nullptr)
            log->Log(Core::kMessageTypeError, "Cannot TABLE_ROW element outside a TABLE element.",
                     Core::kMessageLevelEssential);
        return false;
    }
    Layout::CTableRowOptions options;
    ReadTableRowHeight(attributes.GetValue("height"), options);
    options.flex = attributes.GetFloatValue("flex", 0.0f);
    Layout::ITableLayoutRow* const row = table->AddRow(options);
    // The table of the base state was there before this builder started, as when a collection
    // inside a TABLE adds rows from its items. Such rows are also handed to the skin; rows of a
    // table opened by this builder are not.
    if (table == GetBaseState().table && skinUI != nullptr)
        skinUI->AddTableRow(row);
    return true;
}

bool CSkinUIElementsHandler::StartWidget(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    bool result = true;
    Graphics::I2DGraphics* drawer = nullptr;
    // Without a background colour the widget gets an empty drawer, and no colour is exposed since
    // there is none to change.
    if (!IsContainerAttributeSet(attributes, "background_color"))
    {
        drawer = new Graphics::C2DEmptyGraphics(true, true);
    }
    else
    {
        auto* const colorDrawer = new Graphics::CColorDrawer(
            attributes.GetColorValue("background_color", Core::CColor(0, 0, 0)), true);
        drawer = colorDrawer;
        // The typed pointer is needed here: the exposure works on the colour drawer, while the
        // widget takes the general interface.
        result = ExposeWidgetBackgroundColor(GetModelFactory(), colorDrawer, attributes);
    }
    auto* const widget = new GUI::LightWidgets::CGraphicsLightWidget(drawer, 1);
    ApplyWidgetSize(*widget, attributes);
    // The widget is added even if exposing its colour failed; the failure still shows in the
    // result.
    return AddLightWidget(widget, attributes, false, true, true, true, true) && result;
}

// Opens the window and fills content with the attributes for the widget inside it. Failures of the
// flags or of opening are dropped, so the caller learns nothing of them.
void CSkinUIElementsHandler::OpenElementWindow(const CAttributes& attributes,
                                               Containers::CNamedAttributes& content)
{
    PushTextState(attributes, true);
    auto* const window = new GUI::CGenericWindow();
    // Closing hides the window instead of destroying it, so its content remains for the next time
    // it is shown.
    window->SetHideOnClose(true);
    (void)ApplyWindowFlags(*window, attributes);
    (void)OpenWindow(window, attributes);
    MakeWindowContentAttributes(content, attributes);
}

// One window element pushes two text states, the window's and then that of its content widget. The
// result is the content widget's alone.
bool CSkinUIElementsHandler::StartWindow(const CAttributes& attributes)
{
    Containers::CNamedAttributes content;
    OpenElementWindow(attributes, content);
    return StartWidget(content);
}

} // namespace Mirren::AppEngine
