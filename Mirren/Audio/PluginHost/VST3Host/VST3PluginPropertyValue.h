// A slot's hosted VST3 plug-in as a model value: where its module lies, which class of the
// module it is, its state through save and load (also while the module is missing), and the
// search for modules that moved in the VST3 folder.
#pragma once

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Core/CharString.h"

#include <pluginterfaces/base/funknown.h>

#include <memory>

namespace Mirren::Audio::VST3Host
{

class CVST3PluginAdapter;
class CVST3StateData;

// The class ID as references store it: 32 upper-case hexadecimal digits, the bytes in order.
[[nodiscard]] Core::CCharString FormatVST3ClassId(const Steinberg::FUID& classId);
// That text back; false (classId untouched) for anything else.
[[nodiscard]] bool ParseVST3ClassId(const char* text, Steinberg::FUID& classId);

// Empty (no path), Attached (a plug-in runs; no saved state) or Missing (path and class ID
// recorded, the plug-in's state held unchanged in the saved state until the module is back).
// Used on one thread at a time; copies share the running plug-in.
class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                 public virtual PluginHost::IPluginEditorScaling,
                                 public virtual PluginHost::IRelocatablePluginValue
{
public:
    static constexpr const char* kClassId = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

    CVST3PluginPropertyValue();
    // Shares the running plug-in; copies the saved state deeply.
    CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other);
    CVST3PluginPropertyValue& operator=(const CVST3PluginPropertyValue&) = delete;
    // The state is not saved.
    ~CVST3PluginPropertyValue() override;

    // Not RT: creates class classId from the module (bundle) at path and attaches it. True when
    // a plug-in is attached afterwards; otherwise the reference is Missing and GetLoadFailure
    // says why.
    bool LoadPluginFromPath(const char* path, const Steinberg::FUID& classId);
    // Makes adapter (null: none) the attached plug-in, recording path and class. Without an
    // adapter the running plug-in's state goes to the saved state; with one, the saved state
    // goes into it.
    void AttachPlugin(std::unique_ptr<CVST3PluginAdapter> adapter, const char* path,
                      const Steinberg::FUID& classId);
    // Loads the recorded class from another module; false, changing nothing, when that module
    // does not offer it.
    bool RelocatePlugin(const char* path);
    // Detaches the plug-in and loads it again from the recorded path, keeping its state.
    void Reload() override;

    // The attached plug-in's name, else the recorded one, else the module's file name.
    void GetPluginName(Core::CCharString& name) const override;
    [[nodiscard]] const Core::CCharString& GetPath() const noexcept { return path; }
    [[nodiscard]] const Steinberg::FUID& GetClassId() const noexcept { return classId; }
    [[nodiscard]] bool IsPluginAttached() const noexcept { return GetPluginReference() != nullptr; }
    [[nodiscard]] const CVST3StateData* GetSavedState() const noexcept { return savedState.get(); }
    // One line naming the module and what went wrong in the last load; "" after a success.
    [[nodiscard]] const Core::CCharString& GetLoadFailure() const noexcept { return loadFailure; }

    void SetAutoScaleEditor(bool isAutoScaled) override;
    [[nodiscard]] bool GetAutoScaleEditor() const override { return isAutoScaleEditor; }
    // The module path and RelocatePlugin.
    [[nodiscard]] Core::CCharString GetRecordedPath() const override { return path; }
    bool Relocate(const char* newPath) override { return RelocatePlugin(newPath); }

    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // Same channel map, VST3 reference, class ID, path and scaling choice; names and states are
    // not compared.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;
    // The slot settings, "type", "path" (stored form, relative to the VST3 folder), "pluginID"
    // (the class ID's text), "savedState", the state under "plugin" + that text, "pluginName",
    // "autoScaleEditor". True when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads that form, finding a moved module in the VST3 folder (and through the path cache),
    // loads the plug-in and gives it the stored state. False on a full stream without "path",
    // "pluginID" or "savedState", or whose state cannot be read.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    [[nodiscard]] Core::CCharString FindMovedModule(const Core::CCharString& missing,
                                                    const Steinberg::FUID& id) const;

    Core::CCharString path;
    Core::CCharString pluginName;
    Steinberg::FUID classId;
    std::unique_ptr<CVST3StateData> savedState;
    bool isAutoScaleEditor = false;
    Core::CCharString loadFailure;
};

} // namespace Mirren::Audio::VST3Host
