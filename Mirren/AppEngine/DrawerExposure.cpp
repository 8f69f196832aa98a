// The colours and the svg source of skin elements' drawers as model values. Not RT: skin build
// time only.
#include "Mirren/AppEngine/DrawerExposure.h"

#include "Mirren/AppEngine/ColorExposure.h"
#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/SVGSourceGraphics.h"
#include "Mirren/Graphics/TextDrawer.h"

namespace Mirren::AppEngine
{
namespace
{

using Containers::IConstNamedAttributes;

using CSVGSourceTextWrapper = DataModel::TStringValueWrapper<Graphics::CSVGSourceGraphics>;

// A missing attribute and an empty one both count as no colour. The null test has to stay first
// because the second test reads through the pointer.
[[nodiscard]] bool HasBackgroundColor(const IConstNamedAttributes& attributes)
{
    const char* const color = attributes.GetValue("background_color");
    return color != nullptr && *color != 0;
}

} // namespace

bool ExposeTextDrawerColors(CSkinModelFactory& factory, Graphics::CTextDrawer& drawer,
                            const IConstNamedAttributes& attributes)
{
    // The id joins the element's id and the suffix: an element "title" gives "title.text_color",
    // whose components end in ".r", ".g" and ".b".
    const Core::CCharString textColor = GetExposedValueId(attributes, "text_color");
    // An empty id means the element has no usable "id" attribute, so the background colour could
    // not be named either and both are skipped as a success.
    if (textColor.IsEmpty())
        return true;
    bool result = ExposeColorComponents(factory, textColor.c_str(), attributes, drawer,
                                        &Graphics::CTextDrawer::GetTextColor,
                                        &Graphics::CTextDrawer::SetTextColor, nullptr);
    // The call stands to the left of && so that the background components are made even when the
    // text colour failed. With the operands swapped, a false result would skip them.
    if (HasBackgroundColor(attributes))
        result = ExposeColorComponents(
                     factory, GetExposedValueId(attributes, "background_color").c_str(), attributes,
                     drawer, &Graphics::CTextDrawer::GetBackgroundColor,
                     &Graphics::CTextDrawer::SetBackgroundColor, nullptr) &&
                 result;
    return result;
}

bool ExposeWidgetBackgroundColor(CSkinModelFactory& factory, Graphics::CColorDrawer* drawer,
                                 const IConstNamedAttributes& attributes)
{
    const Core::CCharString id = GetExposedValueId(attributes, "background_color");
    // Each of these cases is a success with nothing to expose. The null test also protects the
    // dereference of drawer in the call below.
    if (drawer == nullptr || id.IsEmpty() || !HasBackgroundColor(attributes))
        return true;
    return ExposeColorComponents(factory, id.c_str(), attributes, *drawer,
                                 &Graphics::CColorDrawer::GetColor,
                                 &Graphics::CColorDrawer::SetColor, nullptr);
}

bool ExposeSVGSourceValues(CSkinModelFactory& factory, Graphics::CSVGSourceGraphics& graphics,
                           const IConstNamedAttributes& attributes)
{
    const Core::CCharString colorId = GetExposedValueId(attributes, "currentcolor");
    if (colorId.IsEmpty())
        return true;
    // The colour's result is kept rather than returned at once, so a failure here still lets the
    // source text be exposed.
    bool result = ExposeColorComponents(factory, colorId.c_str(), attributes, graphics,
                                        &Graphics::CSVGSourceGraphics::GetColor,
                                        &Graphics::CSVGSourceGraphics::SetColor, nullptr);
    const Core::CCharString textId = GetExposedValueId(attributes, "innerSVG");
    // With no reference to the text in the skin no wrapper is created, and the answer is then the
    // colour's result alone, not a plain true.
    if (!IsExposedValueReferred(factory, textId))
        return result;
    // The content is read here, at build time, so the default stays the source the element was set
    // up with even after a skin writes another text.
    const DataModel::Objects::CStringInfo info(textId.c_str(), nullptr, graphics.GetContent());
    // The wrapper reads and writes through the plain address of graphics, so it must not be used
    // once the graphics object is gone.
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<CSVGSourceTextWrapper>(
        &graphics, info, &Graphics::CSVGSourceGraphics::GetContent,
        &Graphics::CSVGSourceGraphics::SetContent, nullptr, nullptr);
    // Registration comes before result in the && so that the created wrapper reaches the model
    // even when the colour failed.
    return factory.GetModel()->AddString(textId.c_str(), wrapper, factory.GetRequiredIds(), true) &&
           result;
}

} // namespace Mirren::AppEngine
