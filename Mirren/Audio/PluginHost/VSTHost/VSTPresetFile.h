// A hosted VST2 effect's programs as preset files the user picks: one program (.fxp) or the
// whole bank (.fxb), in the files' published big-endian layout.
#pragma once

#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/FileLoader.h"
#include "Mirren/DataModel/FileSaver.h"

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

// Owned by the plug-in adapter; the effect is borrowed. Called from the thread that drives the
// plug-in.
class CVSTPresetFile : public virtual DataModel::IFileLoader,
                       public virtual DataModel::IFileSaver,
                       public virtual PluginHost::IPresetFileTypes
{
public:
    // Not RT: finds the default folder.
    explicit CVSTPresetFile(AEffect* effect);
    CVSTPresetFile(const CVSTPresetFile&) = delete;
    CVSTPresetFile& operator=(const CVSTPresetFile&) = delete;
    ~CVSTPresetFile() override;

    // The file dialog's filter.
    [[nodiscard]] const char* GetFileTypes() const noexcept override { return "*.fxp;*.fxb"; }
    // The user's documents folder, or the folder above it when it is missing.
    [[nodiscard]] const char* GetDefaultFolder() const noexcept override
    {
        return defaultFolder.c_str();
    }

    // Applies the file at path (UTF-8) to the effect: a program to its current program, a bank
    // to its programs. False for a missing, unreadable or malformed file; every size, count and
    // offset is checked against the file before it is used. A bank refused part-way keeps the
    // programs loaded before the fault; any other refusal changes nothing.
    [[nodiscard]] bool LoadFile(const char* path);
    // Writes the effect's current program, or its bank when the extension is exactly ".fxb".
    // The file is written beside the target under a temporary name that replaces the target
    // only once complete, so a failed save leaves an existing file as it was. False when the
    // effect hands out no usable chunk or anything could not be written or closed.
    [[nodiscard]] bool SaveFile(const char* path);

    [[nodiscard]] bool Load(const char* path) override { return LoadFile(path); }
    [[nodiscard]] bool Save(const char* path) override { return SaveFile(path); }

private:
    AEffect* effect;
    Core::CCharString defaultFolder;
};

} // namespace Mirren::Audio::VSTHost
