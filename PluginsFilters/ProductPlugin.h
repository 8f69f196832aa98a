// What the product is to its hosts: its names, its class ids, the settings every instance starts
// with, its core filter, and the plug-in the runtime object factory builds from them.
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
class CSharedAudioPluginFactoryBase;
class IAudioPlugin;
struct CAudioPluginOptions;
} // namespace Mirren::Audio::Plugin

namespace PluginsFilters
{

// The product's class id in the runtime object factory; stored plug-in slots name it.
inline constexpr char kProductClassId[] = "{7FF85D30-9F1C-4372-A4EE-12FC5C831D45}";
// The class id of the VST3 processor, byte by byte as hosts store it in their projects.
inline constexpr uint8_t kProcessorClassId[16] = {0xd5, 0x33, 0xd3, 0x07, 0xd2, 0x87, 0xee, 0x4c,
                                                  0xb2, 0xd0, 0xb7, 0x30, 0x62, 0x86, 0x57, 0xce};
// The name under which the built-in effects package is registered with the product, and the
// most channels its effects are built for.
inline constexpr char kProductName[] = "Halvern's Corvex";
inline constexpr int32_t kBuiltInChannelLimit = 8;
// The default output refresh rate of an instance, in Hz.
inline constexpr double kOutputRefreshRate = 50.0;

// Vendor, name, version, copyright, kind and short name; built on first use.
[[nodiscard]] const Mirren::Audio::DSP::CFilterProductInfo& GetProductInfo();
// Maker and product, with no component name: the data folder and settings follow from them.
[[nodiscard]] const Mirren::Audio::Plugin::CPackageInfo& GetProductPackageInfo();
// The settings every instance starts with, whichever road creates it.
void InitProductSettings(Mirren::Audio::Plugin::CAudioPluginOptions& settings);
// A new mixer as the plug-in runs it, owned by the caller; every call builds an independent one.
[[nodiscard]] Mirren::Audio::DSP::IFilter* CreateCoreFilter();

// The product's factory's create operation: a new plug-in (owned by the caller) around a new
// mixer, or null when classId is not the factory's or interfaceId is not the audio plug-in
// interface id, both compared byte for byte. The plug-in has an editor only when the product's
// data folder holds its default skin and a skin editor can be made.
[[nodiscard]] Mirren::Audio::Plugin::IAudioPlugin* CreateSelfBuiltinPlugin(
    const Mirren::Audio::Plugin::CSharedAudioPluginFactoryBase& factory, const char* classId,
    const char* interfaceId);

} // namespace PluginsFilters
