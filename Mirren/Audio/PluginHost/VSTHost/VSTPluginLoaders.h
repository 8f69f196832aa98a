// The VST2 plug-ins of one module file as factories of slot values, and the loader that makes a
// slot value from a module file the user drops on a slot or picks, asking which plug-in to take
// when a shell module holds several.
#pragma once

#include "Mirren/Audio/PluginHost/PluginValueFactory.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

// One plug-in of a module: its name, the module and its ID (0: the module's only plug-in).
class CVSTPluginPropertyValueFactory
    : public virtual PluginHost::IAudioPluginPropertyValueFactory
{
public:
    CVSTPluginPropertyValueFactory(const char* name, const char* path, int32_t id);

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    // A new VST2 reference with the plug-in loaded; null for a negative ID or a plug-in that
    // cannot be loaded (GetLoadFailure then says why).
    [[nodiscard]] PluginHost::IAudioPluginPropertyValue* Create() const override;
    [[nodiscard]] IAudioPluginPropertyValueFactory* Clone() const override;

    void SetEntry(const char* entryName, int32_t entryID);
    [[nodiscard]] const char* GetPath() const noexcept { return path.c_str(); }
    [[nodiscard]] int32_t GetPluginID() const noexcept { return id; }
    [[nodiscard]] const char* GetLoadFailure() const noexcept { return loadFailure.c_str(); }

private:
    Core::CCharString name;
    Core::CCharString path;
    int32_t id;
    mutable Core::CCharString loadFailure;
};

// The plug-ins of a module through its shell iterator; First loads the module, MoveToEnd (or
// destruction) releases it.
class CVSTPluginIterator : public virtual PluginHost::IPluginValueFactoryIterator
{
public:
    explicit CVSTPluginIterator(const char* path);

    [[nodiscard]] bool IsDone() const override { return shell.IsDone(); }
    void MoveToEnd() override { shell.Close(); }
    // Starts the module's listing again from its first plug-in.
    void First() override;
    void Next() override { shell.Next(); }
    // The same factory on every call, overwritten with the current plug-in.
    [[nodiscard]] const PluginHost::IAudioPluginPropertyValueFactory* GetCurrent() const override;

private:
    mutable CVSTPluginPropertyValueFactory current;
    CVSTPluginAdapter::CVSTShellIterator shell;
};

// Makes a VST2 reference from a module file. Stateless.
class CVSTPluginPropertyLoader : public virtual DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* kClassId = "{E7787AC0-ACF0-4D05-835B-2B2873E09513}";
    // The name under which the plug-ins chain's slots offer the loader.
    static constexpr const char* kLoaderName = "so_file_loader";

    // Lists the module's plug-ins and lets the user pick one when there are several (null,
    // silently, when the user cancels); a module that lists none, or whose plug-in cannot be
    // loaded, shows the load error box and gives null.
    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

} // namespace Mirren::Audio::VSTHost
