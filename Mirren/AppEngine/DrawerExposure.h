// The properties of the drawers and graphics of skin elements that skins read and write by id:
// the colours of text drawers, widget backgrounds and svg pictures, and the source of an svg
// picture. The skin UI builder calls these operations while it builds each element, after the
// drawer was set up from the element's attributes.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Graphics
{
class CColorDrawer;
class CSVGSourceGraphics;
class CTextDrawer;
} // namespace Mirren::Graphics

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// What the operations below share. The values are "<id>.<suffix>" with the element's "id"
// attribute, made only for ids the skin refers to and registered with the factory's model, which
// owns them; an element without id (or with an empty one) exposes nothing. The values hold their
// drawer by plain pointer: the model's values must go before the drawers. The result is false
// when a description attribute could not be read or the model refused a registration (an id
// taken); the other values are made all the same. GUI thread only.

// The text colour (".text_color.r", ".g", ".b") of the drawer of a TEXT, TEXT_FIELD, PARAM_TEXT,
// PARAM_TEXT_CONTROL or RULER element and, when its "background_color" attribute is present and
// not empty, its background colour (".background_color.r", ...).
bool ExposeTextDrawerColors(CSkinModelFactory& factory, Graphics::CTextDrawer& drawer,
                            const Containers::IConstNamedAttributes& attributes);

// The background colour (".background_color.r", ...) of a WIDGET, whose drawer exists when its
// "background_color" attribute is present and not empty; null exposes nothing and succeeds.
bool ExposeWidgetBackgroundColor(CSkinModelFactory& factory, Graphics::CColorDrawer* drawer,
                                 const Containers::IConstNamedAttributes& attributes);

// The current colour (".currentcolor.r", ...) and the source text (".innerSVG", a string named by
// its id whose default is the text now) of an svg element. Writing the text rebuilds and redraws
// the picture, also when the text is the same.
bool ExposeSVGSourceValues(CSkinModelFactory& factory, Graphics::CSVGSourceGraphics& graphics,
                           const Containers::IConstNamedAttributes& attributes);

} // namespace Mirren::AppEngine
