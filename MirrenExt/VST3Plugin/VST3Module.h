// What the module builds for the host: the sub-category of the product's kind and a new
// plug-in instance. The exported entry points (GetPluginFactory, ModuleEntry, ModuleExit) are
// defined beside these, with C linkage.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace MirrenExt::VST3Plugin
{

// The VST3 sub-category of a product kind: "Instrument", "Fx|Generator", "Fx|Analyzer",
// "Fx|Dynamics", "Fx|EQ", "Fx|Filter", "Fx|Distortion", "Fx|Delay", "Fx|Reverb",
// "Fx|Modulation", and "Fx" for every other kind.
[[nodiscard]] const char* GetSubCategories(unsigned kind) noexcept;

// A new processor of the product with its own core filter, as its IComponent with one
// reference; null when it could not be made. context is ignored.
[[nodiscard]] Steinberg::FUnknown* CreatePlugInstance(void* context) noexcept;
// The same without the product's editor object, as the instance is when the product has no
// editor: what measuring the editor side of an idle instance compares with.
[[nodiscard]] Steinberg::FUnknown* CreatePlugInstanceWithoutEditor() noexcept;

} // namespace MirrenExt::VST3Plugin
