// The VST3 audio classes of one module as factories of slot values, and the loader that makes a
// slot value from a module the user drops on a slot or picks, asking which class to take when
// the module holds several.
#pragma once

#include "Mirren/Audio/PluginHost/PluginValueFactory.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"

#include <pluginterfaces/base/funknown.h>

namespace Mirren::Audio::VST3Host
{

// One class of a module: its name, the module and its class ID.
class CVST3PluginPropertyValueFactory
    : public virtual PluginHost::IAudioPluginPropertyValueFactory
{
public:
    CVST3PluginPropertyValueFactory(const char* name, const char* path,
                                    const Steinberg::FUID& classId);

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    // A new VST3 reference with the plug-in loaded; null when it cannot be loaded
    // (GetLoadFailure then says why).
    [[nodiscard]] PluginHost::IAudioPluginPropertyValue* Create() const override;
    [[nodiscard]] IAudioPluginPropertyValueFactory* Clone() const override;

    void SetEntry(const char* entryName, const Steinberg::FUID& entryClassId);
    [[nodiscard]] const char* GetPath() const noexcept { return path.c_str(); }
    [[nodiscard]] const Steinberg::FUID& GetClassId() const noexcept { return classId; }
    [[nodiscard]] const char* GetLoadFailure() const noexcept { return loadFailure.c_str(); }

private:
    Core::CCharString name;
    Core::CCharString path;
    Steinberg::FUID classId;
    mutable Core::CCharString loadFailure;
};

// The audio classes of a module through its shell iterator; First starts the module, MoveToEnd
// (or destruction) ends it.
class CVST3PluginIterator : public virtual PluginHost::IPluginValueFactoryIterator
{
public:
    explicit CVST3PluginIterator(const char* path);

    [[nodiscard]] bool IsDone() const override { return shell.IsDone(); }
    void MoveToEnd() override { shell.Close(); }
    void First() override { shell.Start(); }
    void Next() override { shell.Next(); }
    // The same factory on every call, overwritten with the current class.
    [[nodiscard]] const PluginHost::IAudioPluginPropertyValueFactory* GetCurrent() const override;

private:
    mutable CVST3PluginPropertyValueFactory current;
    CVST3PluginAdapter::CVST3ShellIterator shell;
};

// Makes a VST3 reference from a module. Stateless.
class CVST3PluginPropertyLoader : public virtual DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* kClassId = "{5B0B1FE2-600B-465C-8475-406D0F298701}";
    // The name under which the plug-ins chain's slots offer the loader.
    static constexpr const char* kLoaderName = "vst3_file_loader";

    // Lists the module's audio classes and lets the user pick one when there are several (null,
    // silently, when the user cancels); a module that lists none, or whose class cannot be
    // loaded, shows the load error box and gives null.
    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

} // namespace Mirren::Audio::VST3Host
