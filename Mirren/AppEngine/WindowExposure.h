// What a skin reads and changes of its top-level windows by id: focus, opacity, visibility,
// modality, title and position. The skin UI builder runs this for every WINDOW and TAVML_WINDOW
// element, after it made the window.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::GUI
{
class IWindow;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CSkinModelFactory;
class CWindowController;
class ISkinWidgetOpenList;

// Makes the window's controller, which the factory's model owns and disconnects, and applies the
// element's "visible", "modal" (a native window that exists already is hidden, to be shown again
// as a modal one; one not made yet keeps its visible flag), the enabled state, "opacity",
// "title", "h_position", "v_position" and "reset_position_on_close"; adds the controller's open
// command to openList (may be null), the open list of the enclosing skin or window. Then, for an
// element with an id, exposes the values the skin refers to: focus, opacity, visible, modal,
// title, h_position and v_position ("<id>.<suffix>"), stopping at the first of the first five
// that fails; v_position is tried whatever h_position gave. controller receives the controller,
// whose open list the builder makes current for the window's content. False when a description
// attribute or a registration failed. GUI thread only; the window must outlive the model.
bool ExposeWindowValues(CSkinModelFactory& factory, GUI::IWindow& window,
                        const Containers::IConstNamedAttributes& attributes,
                        ISkinWidgetOpenList* openList, CWindowController*& controller);

} // namespace Mirren::AppEngine
