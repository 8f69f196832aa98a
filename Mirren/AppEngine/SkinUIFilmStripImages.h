// The state pictures of the film-strip elements (knobs and multi-position buttons).
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel::GUIWidgets
{
class CParamKnobGraphics;
} // namespace Mirren::DataModel::GUIWidgets

namespace Mirren::AppEngine
{

class CSkinUIElementsHandler;

// The five state strips of "image" (none, "_disabled", "_hover", "_focus", "_pushed"), looked
// up in that order; an absent or unreadable one leaves its slot empty. Then the drawer fits its
// images.
void LoadFilmStripStateImages(CSkinUIElementsHandler& handler,
                              DataModel::GUIWidgets::CParamKnobGraphics& drawer,
                              const Containers::IConstNamedAttributes& attributes);

} // namespace Mirren::AppEngine
