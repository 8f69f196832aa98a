// A slot's hosted VST2 plug-in as a model value: where its module lies, which plug-in of the
// module it is, its state through save and load (also while the module is missing), and the
// search for modules that moved.
#pragma once

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/System/FolderList.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace Mirren::Audio::VSTHost
{

class CVSTPluginAdapter;
class CVSTStateData;

// Empty (no path), Attached (a plug-in runs; no saved state) or Missing (path and ID recorded,
// the plug-in's state held unchanged in the saved state until the module is back). Used on one
// thread at a time; copies share the running plug-in.
class CVSTPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                public virtual PluginHost::IPluginEditorScaling,
                                public virtual PluginHost::IRelocatablePluginValue,
                                public virtual Plugin::ICustomPropertyContextTarget
{
public:
    static constexpr const char* kClassId = "{37B3E375-2258-4189-8507-350088B68F4C}";
    // The preference names that may hold the plug-in folders, tried in this order.
    static constexpr const char* kFolderPreferenceNames[] = {
        "vst_plugins_paths", "vst_plugins_paths_x64", "vst_plugins_path",
        "vst_plugins_path_x64"};

    CVSTPluginPropertyValue();
    // Shares the running plug-in and the preference; copies the saved state deeply.
    CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other);
    CVSTPluginPropertyValue& operator=(const CVSTPluginPropertyValue&) = delete;
    // The state is not saved.
    ~CVSTPluginPropertyValue() override;

    // Not RT: creates the plug-in id (a shell's sub-plug-in; 0 for a plain module) from the
    // module at path and attaches it. True when a plug-in is attached afterwards; otherwise the
    // reference is Missing and GetLoadFailure says why.
    bool LoadPluginFromPath(const char* path, int32_t id);
    // Makes adapter (null: none) the attached plug-in, recording path and id. Without an adapter
    // the running plug-in's state goes to the saved state; with one, the saved state goes into
    // it.
    void AttachPlugin(std::unique_ptr<CVSTPluginAdapter> adapter, const char* path, int32_t id);
    // Loads the recorded plug-in from another module; false, changing nothing, when that module
    // does not yield a plug-in of the recorded ID.
    bool RelocatePlugin(const char* path);
    // Detaches the plug-in and loads it again from the recorded path, keeping its state.
    void Reload() override;

    // The plug-in folders, refreshed from the preference (or the default folders) now.
    const System::CFolderList& GetPluginFolders();
    // The attached plug-in's name, else the recorded one, else the module's file name.
    void GetPluginName(Core::CCharString& name) const override;
    [[nodiscard]] const Core::CCharString& GetPath() const noexcept { return path; }
    [[nodiscard]] int32_t GetPluginID() const noexcept { return pluginID; }
    [[nodiscard]] bool IsPluginAttached() const noexcept { return GetPluginReference() != nullptr; }
    [[nodiscard]] const CVSTStateData* GetSavedState() const noexcept { return savedState.get(); }
    // One line naming the module and what went wrong in the last load; "" after a success.
    [[nodiscard]] const Core::CCharString& GetLoadFailure() const noexcept { return loadFailure; }

    void SetAutoScaleEditor(bool isAutoScaled) override;
    [[nodiscard]] bool GetAutoScaleEditor() const override { return isAutoScaleEditor; }
    // The module path and RelocatePlugin.
    [[nodiscard]] Core::CCharString GetRecordedPath() const override { return path; }
    bool Relocate(const char* newPath) override { return RelocatePlugin(newPath); }

    // Takes the first of kFolderPreferenceNames that preferences hold; nothing when linked
    // already. Without one, the default folders are used.
    void ConnectPreferences(const PluginHost::IPluginPreferences& preferences);
    void DisconnectPreferences() noexcept;
    // The preferences of the context (the plug-in's, which it answers as
    // Plugin::IPluginPreferences) in place of those linked before; none without them.
    void SetCustomPropertyContext(Runtime::IDynamicObject* context) override;

    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // Same channel map, VST2 reference, ID, path and scaling choice; names and states are not
    // compared.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;
    // The slot settings, "type", "path" (stored form), "pluginID", "savedState", the state under
    // "plugin" + the unsigned ID, "pluginName", "autoScaleEditor". True when every write
    // succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads that form, finding a moved module in the plug-in folders (and through the path
    // cache), loads the plug-in and gives it the stored state. False on a full stream without
    // "path" or "savedState", or whose state cannot be read.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    // The path of the module found for missing, a module file that does not exist; missing
    // itself when none is found.
    [[nodiscard]] Core::CCharString FindMovedModule(const Core::CCharString& missing,
                                                    int32_t id);
    [[nodiscard]] Core::CCharString GetStateKey() const;
    // The folders the preference (or the default text) names now.
    [[nodiscard]] System::CFolderList ReadPluginFolders() const;

    Core::CCharString path;
    Core::CCharString pluginName;
    int32_t pluginID = 0;
    std::shared_ptr<const PluginHost::IPreferenceText> folderPreference;
    System::CFolderList pluginFolders;
    mutable std::mutex folderLock;
    std::unique_ptr<CVSTStateData> savedState;
    bool isAutoScaleEditor = false;
    Core::CCharString loadFailure;
};

} // namespace Mirren::Audio::VSTHost
