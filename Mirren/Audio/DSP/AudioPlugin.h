// A hosted plug-in as the processing side reaches it: its product description, its processor,
// and for the plug-ins this module builds itself, its editor and presets.
#pragma once

namespace Mirren::Containers
{
template<class I>
class IVector;
} // namespace Mirren::Containers

namespace Mirren::Audio::DSP
{
class IConstFilterProductInfo;
}

namespace Mirren::DataModel
{
class IFileLoader;
class IFileSaver;
} // namespace Mirren::DataModel

namespace Mirren::Audio::Plugin
{

class IAudioProcessor;
class IPluginEditor;
class IPreset;
class IPresetsManager;

// Reached through the value that holds it, which it lives as long as.
class IAudioPlugin
{
public:
    // Stored data and plug-in slot values name this interface by the id, so it never changes;
    // the lower-case letters are part of it.
    static constexpr const char* kInterfaceId = "{E900AD5C-B0A3-480f-A963-328411029EE6}";

    // The plug-in's description; its category code tells instruments and generators from
    // effects. Null when the plug-in has none.
    [[nodiscard]] virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
    // Null while the plug-in has no processor.
    [[nodiscard]] virtual IAudioProcessor* GetAudioProcessor() = 0;
    // The queries below answer only for plug-ins built over the plug-in internals; a plug-in
    // loaded from elsewhere keeps the answer "none" (null).
    [[nodiscard]] virtual IPluginEditor* GetEditor() { return nullptr; }
    [[nodiscard]] virtual Containers::IVector<IPreset>* GetFactoryPresets() { return nullptr; }
    // The readers and writers of the plug-in format's own preset files.
    [[nodiscard]] virtual DataModel::IFileLoader* GetPresetFileLoader() { return nullptr; }
    [[nodiscard]] virtual DataModel::IFileSaver* GetPresetFileSaver() { return nullptr; }
    [[nodiscard]] virtual IPresetsManager* GetPresetsManager() { return nullptr; }
    virtual ~IAudioPlugin() {}
};

} // namespace Mirren::Audio::Plugin
