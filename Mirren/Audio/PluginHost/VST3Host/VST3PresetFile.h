// A hosted VST3 plug-in's state as ".vstpreset" files the user picks, in the SDK's published
// preset file layout.
#pragma once

#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"

#include <pluginterfaces/base/funknown.h>

namespace Steinberg::Vst
{
class IComponent;
class IEditController;
} // namespace Steinberg::Vst

namespace Mirren::Audio::VST3Host
{

// Owned by the plug-in adapter; component and controller are borrowed until Forget. Called from
// the thread that drives the plug-in.
class CVST3PresetFile : public virtual DataModel::IFileLoader,
                        public virtual DataModel::IFileSaver,
                        public virtual PluginHost::IPresetFileTypes
{
public:
    // Not RT: finds the default folder. controller may be null.
    CVST3PresetFile(const Steinberg::FUID& classId, Steinberg::Vst::IComponent* component,
                    Steinberg::Vst::IEditController* controller);
    CVST3PresetFile(const CVST3PresetFile&) = delete;
    CVST3PresetFile& operator=(const CVST3PresetFile&) = delete;
    ~CVST3PresetFile() override;

    // The file dialog's filter.
    [[nodiscard]] const char* GetFileTypes() const noexcept override { return "*.vstpreset"; }
    // "VST3 Presets" in the user's documents folder, or the documents folder when it is missing.
    [[nodiscard]] const char* GetDefaultFolder() const noexcept override
    {
        return defaultFolder.c_str();
    }
    // The adapter's teardown: later loads and saves fail.
    void Forget() noexcept;

    // Applies the file at path (UTF-8) to the component and the controller. False for a file
    // that cannot be opened, a preset of another class or one the plug-in refuses (the plug-in
    // then keeps what it took before the refusal), and after Forget.
    [[nodiscard]] bool LoadFile(const char* path);
    // Writes the plug-in's state beside the target under a temporary name that replaces the
    // target only once the save succeeded, so a failed save leaves an existing file as it was.
    [[nodiscard]] bool SaveFile(const char* path);

    [[nodiscard]] bool Load(const char* path) override { return LoadFile(path); }
    [[nodiscard]] bool Save(const char* path) override { return SaveFile(path); }

private:
    Steinberg::Vst::IComponent* component;
    Steinberg::Vst::IEditController* controller;
    Steinberg::FUID classId;
    Core::CCharString defaultFolder;
};

} // namespace Mirren::Audio::VST3Host
