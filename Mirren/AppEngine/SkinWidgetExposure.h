// What a skin reads and changes by id of the widgets that show skins: the source of a sub-skin,
// whether it may load and whether it has loaded; and, for the skin itself, the opacity of the
// window that shows it and whether it runs in that window (started, not only loaded).
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine
{

class CGUISubSkinLightWidget;
class CSkinModelFactory;
class ISkinWidget;

// TAVML_WIDGET: for an element with an id, exposes src, innerTAVML, load_enabled and loaded
// ("<id>.<suffix>") when referred to, each whatever the others gave; loaded follows whether the
// sub-skin is alive. False when a registration failed. GUI thread only.
bool ExposeSubSkinValues(CSkinModelFactory& factory, CGUISubSkinLightWidget& subSkin,
                         const Containers::IConstNamedAttributes& attributes);

// SKIN: gives the skin widget the element's "window.opacity" (read as "opacity" is) when
// present; then, when the skin is built into its skin widget (not a collection item's interface
// into a parent widget), exposes "window.opacity" (its default the value read, 1 without it),
// unless the model has an object of that id already, and "window.loaded". False when a
// description attribute or a registration failed. GUI thread only.
bool ExposeSkinWindowValues(CSkinModelFactory& factory, ISkinWidget& skinWidget,
                            const Containers::IConstNamedAttributes& attributes,
                            bool isBuildingIntoSkinWidget);

} // namespace Mirren::AppEngine
