// The native edit box of TEXT_EDIT_BOX and PARAM_TEXT_EDIT_BOX: colours, edges, font, typing
// mode, length limit and Escape's cancel, then the common widget attributes, its size, its place
// and its font objects.
#include "Mirren/AppEngine/FontExposure.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Color.h"
#include "Mirren/GUI/Widgets/TextEditBoxBase.h"
#include "Mirren/Graphics/Bitmap.h"

#include <cstdint>

namespace Mirren::AppEngine
{

namespace
{

Graphics::CRGBColor EditBoxRGBFromColor(const Core::CColor& color)
{
    return Graphics::CRGBColor{color.red, color.green, color.blue};
}

Core::CColor EditBoxColorFromRGB(const Graphics::CRGBColor& color)
{
    return Core::CColor(color.red, color.green, color.blue);
}

// The builder's 24-bit colours keep red in the low byte.
Graphics::CRGBColor EditBoxRGBFromBuilderColor(uint32_t rgb)
{
    return Graphics::CRGBColor{uint8_t(rgb & 0xff), uint8_t((rgb >> 8) & 0xff),
                               uint8_t((rgb >> 16) & 0xff)};
}

} // namespace

bool CSkinUIElementsHandler::ApplyTextEditBoxAttributes(GUI::Widgets::CTextEditBoxBase& box,
                                                        const CAttributes& attributes)
{
    box.SetTextColor(EditBoxRGBFromBuilderColor(GetCurrentTextColor()));
    box.SetBackgroundColor(EditBoxRGBFromColor(attributes.GetColorValue(
        "background_color", EditBoxColorFromRGB(box.GetBackgroundColor()))));
    box.SetEditBackgroundColor(EditBoxRGBFromColor(attributes.GetColorValue(
        "background_color", EditBoxColorFromRGB(box.GetEditBackgroundColor()))));
    box.SetEditBackgroundColor(EditBoxRGBFromColor(attributes.GetColorValue(
        "background_edit_color", EditBoxColorFromRGB(box.GetEditBackgroundColor()))));
    box.SetShowEdges(!attributes.IsFalse("show_edges"));
    box.SetFont(&GetCurrentFont());
    box.SetChangeOnType(attributes.IsTrue("change_on_type"));
    box.SetMaxLength(attributes.GetIntValue("max_length", 0));
    box.SetSelectOnFocus(attributes.IsTrue("select_on_focus"));
    // Escape takes back what was typed, as in the boxes that open to type a value.
    box.SetCancelOnEscape(true);

    const bool isApplied = ApplyWidgetAttributes(box, attributes, true);
    ApplyNativeControlSize(box, attributes);
    const bool isAdded = AddWidget(&box, attributes, false, true, true, true, true);
    const bool isExposed =
        ExposeFont(modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes, box);
    return isApplied && isAdded && isExposed;
}

} // namespace Mirren::AppEngine
