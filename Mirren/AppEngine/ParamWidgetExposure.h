// The values of parameter widgets that skins read and write by id: a control's position, a
// meter's position, the positions count, zoom and offset of a viewer configuration, a curve
// viewer's orientation, a parameter button's loop mode and a scratch pad's pixel ranges. The skin
// UI builder calls these while it builds each element.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel::Controls
{
class ICurveViewer;
class IParamControl;
class IParamViewer;
class IParamViewerConfig;
} // namespace Mirren::DataModel::Controls

namespace Mirren::DataModel::GUIWidgets
{
class CGUIImageParamButton;
class CGUIInvisibleParamButton;
class CParamScratchPad;
} // namespace Mirren::DataModel::GUIWidgets

namespace Mirren::AppEngine
{

class CSkinModelFactory;

// What the operations below share. A value's id is the element's "id", a dot, the prefix and
// the value's name; it is made only for an element with an id and only when the skin refers to
// that id, registered with the factory's model, which owns it, and described with the full id as
// its name. The values hold their targets by plain pointer: the model's values must go before
// the widgets. The result is false when a description attribute could not be read or the model
// refused a registration; the other values are made all the same. GUI thread only.

// prefix + "value": the control's position (integer description 0 to 1; "value.name" ... apply
// whatever the prefix), told by the viewer's position event, with the control's capture. A write
// reaches the parameter only when the control is enabled and bound.
bool ExposeParamControlValue(CSkinModelFactory& factory,
                             const Containers::IConstNamedAttributes& attributes,
                             const char* prefix, DataModel::Controls::IParamControl& control);

// "value": a meter's position, read-only (real 0 to 1), told by its position event, with its
// capture.
bool ExposeParamViewerValue(CSkinModelFactory& factory,
                            const Containers::IConstNamedAttributes& attributes,
                            DataModel::Controls::IParamViewer& viewer);

// prefix + "positions_count" (integer 0 to 2147483647, its own event), prefix + "zoom" (real 1 to
// the element's prefix + "max_zoom", 10 when absent, told by the zoom event) and prefix +
// "offset" (real 0 to 1, told by the offset event; no range attributes).
bool ExposeViewerConfigValues(CSkinModelFactory& factory,
                              const Containers::IConstNamedAttributes& attributes,
                              const char* prefix, DataModel::Controls::IParamViewerConfig& config);

// Applies the element's "orientation" to viewer (vertical only when it is exactly "vertical",
// horizontal when absent), then exposes prefix + "orientation" as a boolean over
// "horizontal;vertical".
bool ExposeCurveOrientation(CSkinModelFactory& factory,
                            const Containers::IConstNamedAttributes& attributes, const char* prefix,
                            DataModel::Controls::ICurveViewer& viewer);

// Applies the element's "loop" flag to the button, then exposes "loop" ("Loop", "false;true").
bool ExposeParamButtonLoop(CSkinModelFactory& factory,
                           const Containers::IConstNamedAttributes& attributes,
                           DataModel::GUIWidgets::CGUIImageParamButton& button);
bool ExposeParamButtonLoop(CSkinModelFactory& factory,
                           const Containers::IConstNamedAttributes& attributes,
                           DataModel::GUIWidgets::CGUIInvisibleParamButton& button);

// The longest pixel length a skin gives, either way: far beyond any screen, and well inside
// what the widgets compute with.
inline constexpr int kMaxSkinPixelLength = 65536;

// Applies the element's "x_pixel_range", "y_pixel_range" and "z_pixel_range" (skin pixels times
// scale, rounded half away from zero, held to +-kMaxSkinPixelLength) to the pad, then exposes
// each as an integer 0 to 2147483647.
bool ExposeScratchPadPixelRanges(CSkinModelFactory& factory,
                                 const Containers::IConstNamedAttributes& attributes, double scale,
                                 DataModel::GUIWidgets::CParamScratchPad& pad);

} // namespace Mirren::AppEngine
