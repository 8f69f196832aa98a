// The slot value of a plug-in built into the product: which plug-in (its class id), the plug-in
// itself, its state kept across rebuilds, and the texts of its input strings.
#pragma once

#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/Plugin/PluginHolderPropertyValue.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Core/CharString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
class IBuiltInPlugin;
} // namespace Mirren::Audio::Plugin

namespace Mirren::Audio::PluginHost
{

// Empty until LoadPlugin (or LoadBuiltIn) succeeds; then it holds the plug-in created by class
// id through the runtime factory and, for a component of this module, one text per input
// string. The plug-in's state is stored as XML text inside the value's state. A state that
// arrives while the class cannot be created is kept as the pending state: written back
// unchanged, and restored into the next plug-in installed. One thread at a time.
//
// Or it holds a plug-in handed to it (SetPlugin: the running plug-in itself), shared with its
// clones, with a text; such a value has no class id and stores no plug-in state.
class CBuiltInPluginPropertyValue : public CAudioPluginPropertyValue,
                                    public virtual Plugin::IPluginHolderPropertyValue,
                                    public virtual Plugin::ICustomPropertyContextTarget
{
public:
    static constexpr const char* kClassId = Plugin::kPluginHolderClassId;
    // The host parameter that, when not 0 while a preset is read, keeps the plug-in's own
    // controller settings.
    static constexpr const char* kHostLockParamName = "host_controller_locked";

    CBuiltInPluginPropertyValue();
    CBuiltInPluginPropertyValue& operator=(const CBuiltInPluginPropertyValue&) = delete;
    ~CBuiltInPluginPropertyValue() override;

    // Not RT: creates the plug-in registered under id (unless id is the current one). A new
    // plug-in discards the pending state; a class that cannot be created leaves the slot empty
    // with its id set and the previous plug-in's state pending. True when a plug-in is held.
    bool LoadPlugin(const char* id);
    // Not RT: forgets everything held (plug-in, pending state, texts) and loads the component
    // registered under id afresh. False, the value left empty, when nothing is registered or
    // what the factory makes is not a component of this module (which is then deleted).
    [[nodiscard]] bool LoadBuiltIn(const char* id);
    [[nodiscard]] bool HasPlugin() const noexcept { return GetPluginReference() != nullptr; }
    void SetPlugin(std::shared_ptr<Plugin::IAudioPlugin> plugin, const char* text) override;
    // The text given with SetPlugin; "" otherwise.
    [[nodiscard]] const char* GetPluginText() const noexcept { return pluginText.c_str(); }
    // "" while no class was asked for.
    [[nodiscard]] const char* GetBuiltInClassId() const noexcept { return pluginID.c_str(); }
    // The plug-in state waiting for the next plug-in; null when there is none.
    [[nodiscard]] const Core::CCharString* GetPendingState() const noexcept
    {
        return pendingState.get();
    }
    // The name under which the plug-in's state is stored: "plugin" and the id in entry-safe
    // Base64.
    [[nodiscard]] static Core::CCharString MakeStateEntryName(const char* id);

    [[nodiscard]] int GetInputStringsCount() const noexcept
    {
        return static_cast<int>(inputStrings.size());
    }
    // Null for an index out of range.
    [[nodiscard]] const char* GetInputString(int index) const noexcept;
    // False, changing nothing, for an index out of range.
    bool SetInputString(int index, const char* text);

    // Builds the plug-in again keeping its state and texts (a held plug-in stays).
    void Reload() override;
    // The plug-in's own name while one is installed, else the stored name.
    void GetPluginName(Core::CCharString& name) const override;

    // The context's handle onto the host's kHostLockParamName, when it offers one; the context
    // is kept to find, at each report, the log it passes problems on to
    // (IPropertyMessageLogSource).
    void SetCustomPropertyContext(Runtime::IDynamicObject* context) override;

    // Itself for its class id and the holder interface; the rest as every slot value answers.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // The slot settings, "type" ("Builtin"), "pluginID", "savedState", the plug-in's state
    // under MakeStateEntryName, "pluginName", then the input strings ("inputStringsCount",
    // "inputString0", ...) when the plug-in has any.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads that form (and the earlier "classId" form). A full stream fails without "type",
    // "pluginID", "savedState" or the state it announces. A count of input strings that does not
    // fit the plug-in's (above it, or negative) keeps the plug-in and reads the texts that fit;
    // the rest is skipped and reported as a warning to the context's log (without one, to the
    // standard error stream).
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // A copy sharing the plug-in (the plug-in is not duplicated).
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;

protected:
    CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other);

private:
    // Installs plugin (null: none) under id; the state of the plug-in it replaces becomes the
    // pending state, and a pending state is restored into the new plug-in.
    void InstallPlugin(std::unique_ptr<Plugin::IAudioPlugin> newPlugin, const char* id);
    // The held plug-in's state as XML text; false when it has none to write.
    [[nodiscard]] bool WritePluginState(Core::CCharString& text) const;
    // Reads text into the held plug-in; false when it does not parse.
    [[nodiscard]] bool ReadPluginState(const char* text, bool isHostLocked);
    void SizeInputStrings();
    [[nodiscard]] bool ReadInputStrings(Serialization::IReadDataStream& stream);
    void ReportSkippedInputStrings(int32_t storedCount) const;
    [[nodiscard]] bool DeSerializeEarlierForm(Serialization::IReadDataStream& stream,
                                              const char* classId);
    void Release() noexcept;

    Core::CCharString pluginName;
    Core::CCharString pluginID;
    std::unique_ptr<Core::CCharString> pendingState;
    std::shared_ptr<const DataModel::TIConstCaptureValue<double>> hostLock;
    Core::CCharString pluginText;
    // Set by SetPlugin: the plug-in is shared, not loaded by class id.
    bool isHeldPlugin = false;
    std::vector<Core::CCharString> inputStrings;
    // The owner's context, borrowed: the owner keeps it alive while the value is the owner's. A
    // copy waits for a context of its own.
    Runtime::IDynamicObject* propertyContext = nullptr;
};

} // namespace Mirren::Audio::PluginHost
