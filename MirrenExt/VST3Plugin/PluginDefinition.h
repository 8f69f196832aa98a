// What a module built on the VST3 adapter defines about its product: the descriptive values the
// factory announces and the core filter each instance gets. The product module defines these
// functions once; the adapter names no product.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{
class CFilterProductInfo;
class IFilter;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::Plugin
{

class CPackageInfo;
class IPluginGUI;
struct CAudioPluginOptions;

// Writes the product's 16-byte VST3 class id.
void GetPluginClassId(uint8_t classId[16]);
// The product's static description: vendor, name, version, kind.
[[nodiscard]] const DSP::CFilterProductInfo& GetPluginProductInfo();
// The product's static package description (maker, product and component names).
[[nodiscard]] const CPackageInfo& GetPluginPackageInfo();
// A new core filter, owned by the caller; one per call.
[[nodiscard]] DSP::IFilter* CreatePluginCore();
// The default output refresh rate, in Hz.
[[nodiscard]] double GetPluginRefreshValue();
// Fills the options block of an instance with the product's values.
void InitPluginOptions(CAudioPluginOptions& options);
// A new editor GUI for one instance, owned by the caller; null builds the instance without an
// editor.
[[nodiscard]] IPluginGUI* CreatePluginGUI();

} // namespace Mirren::Audio::Plugin
