// What every widget of a skin tells the skin by id: its drag and drop state, whether the mouse is
// over it, the mouse position and buttons, wheel steps, double clicks, the keys pressed and
// released, its focus and opacity; and the pushed state of the pushable parameter widgets. The
// skin UI builder runs these operations while it builds each widget element, after it applied the
// element's other attributes.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel::GUIWidgets
{
class CPushableWidgetState;
} // namespace Mirren::DataModel::GUIWidgets

namespace Mirren::GUI
{
class CDragDropSourceBase;
class CDragDropTargetBase;
class IWidgetBase;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// An "opacity" text as widgets, windows and skins read it: false, leaving opacity, when the text
// is null or empty; a text with a percent sign is its leading number (default 100) times 0.01,
// any other its leading number (default 1); "true" reads 1 and "false" 0; the result is clamped
// to 0..1.
bool ReadOpacityText(const char* text, double& opacity);

// The values of the common widget exposure, each "<id>.<suffix>" with the element's "id", made
// only when the skin refers to it; an element without id (or with an empty one) exposes nothing.
// In order, by groups: the drag source's "drag_enabled", dragging and drag_operation (when
// dragSource is given); the drop target's "drop_enabled", dropping, drop_operation and the event
// dropped (when dropTarget is given); mouse_over; mouse_position.x and .y and
// mouse_screen_position.x and .y (the positions divided by scale, the skin scale factor of the
// element; the screen ones in pixels); mouse_down; the events mouse_wheel_up and
// mouse_wheel_down; the event mouse_double_clicked; the event key_pressed with
// key_pressed.characters and key_pressed.key, and the same for key_released (the keys the element's
// "handled_keys" names: "all", or a ";"-separated list of key names and characters; none without
// it); focus and opacity. Once an attribute read or a registration failed, the current group is
// finished and no later group is started (the drop target's group still follows the drag
// source's, and the two enabled values do not count); a failed registration of a key event or
// its characters stops at once. The listeners the values need are made once, on the first value that needs them,
// and owned by the model with the values; the values hold widget, listeners, source and target by
// plain pointer: the model must go before them. False when anything failed. GUI thread only.
bool ExposeCommonWidgetValues(CSkinModelFactory& factory, GUI::IWidgetBase& widget,
                              const Containers::IConstNamedAttributes& attributes, double scale,
                              GUI::CDragDropSourceBase* dragSource,
                              GUI::CDragDropTargetBase* dropTarget);

// "<id>.pushed", read-only, "up;down", of a pushable widget's state, when the skin refers to it;
// the registration's result (true when nothing is made).
bool ExposePushedState(CSkinModelFactory& factory,
                       DataModel::GUIWidgets::CPushableWidgetState& state,
                       const Containers::IConstNamedAttributes& attributes);

} // namespace Mirren::AppEngine
