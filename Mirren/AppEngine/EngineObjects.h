// The objects that the engine puts in every top-level skin model for its skin to use: "alive"
// (the model's enabled state) and, with a GUI, "gui.BeginCapture", "gui.EndCapture" and
// "gui.capturing" (the user's gesture in the GUI).
#pragma once

namespace Mirren::Core
{
class ICapture;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class ISkinModel;

inline constexpr const char* kAliveId = "alive";
inline constexpr const char* kGuiBeginCaptureId = "gui.BeginCapture";
inline constexpr const char* kGuiEndCaptureId = "gui.EndCapture";
inline constexpr const char* kGuiCapturingId = "gui.capturing";

// Registers the engine objects of a MODEL element in model, each only when the model's required
// ids expose its id and the model is not built into a parent model (hasParentModel: nothing is
// registered). "alive" reads and writes the model's enabled state and follows its changes; a
// taken "alive" fails as any taken id does. The "gui." objects need guiCapture (null: none is
// made) and a free id (a taken one is left alone without failing): two actions running
// BeginCapture and EndCapture on it, and a read-only parameter following its gesture state.
// guiCapture is not owned and must outlive the model's objects. The logical and of the
// registrations made; true when none was.
bool RegisterEngineObjects(ISkinModel& model, Core::ICapture* guiCapture, bool hasParentModel);

} // namespace Mirren::AppEngine
