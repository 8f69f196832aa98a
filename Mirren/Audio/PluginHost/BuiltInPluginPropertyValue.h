// The slot value of a built-in component: which component, the component itself and the texts
// of its input strings.
#pragma once

#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/PluginHolderPropertyValue.h"
#include "Mirren/Core/CharString.h"

#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
}

namespace Mirren::Audio::PluginHost
{

class IBuiltInPlugin;

// Empty until LoadBuiltIn succeeds; then it owns the component and holds one text per input
// string of the component, all empty at first. Stored as the component's class id and the
// texts; reading it back loads the component again. One thread at a time.
//
// Or it holds a plug-in handed to it (SetPlugin: the running plug-in itself), shared with its
// clones, with a text; such a value has no class id and stores none.
class CBuiltInPluginPropertyValue : public CAudioPluginPropertyValue,
                                    public virtual IPluginHolderPropertyValue
{
public:
    static constexpr const char* kClassId = kPluginHolderClassId;

    CBuiltInPluginPropertyValue();
    CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue&) = delete;
    CBuiltInPluginPropertyValue& operator=(const CBuiltInPluginPropertyValue&) = delete;
    ~CBuiltInPluginPropertyValue() override;

    // Not RT: creates the component registered under classId as an audio plug-in. False, the
    // value left empty, when nothing is registered, the factory makes nothing, or what it makes
    // is not a built-in component (which is then deleted). A component held before is released
    // first.
    [[nodiscard]] bool LoadBuiltIn(const char* classId);
    [[nodiscard]] bool HasPlugin() const noexcept { return GetPluginReference() != nullptr; }
    void SetPlugin(std::shared_ptr<Plugin::IAudioPlugin> plugin, const char* text) override;
    // The text given with SetPlugin; "" otherwise.
    [[nodiscard]] const char* GetPluginText() const noexcept { return pluginText.c_str(); }
    // "" while empty.
    [[nodiscard]] const char* GetBuiltInClassId() const noexcept { return classId.c_str(); }

    [[nodiscard]] int GetInputStringsCount() const noexcept
    {
        return static_cast<int>(inputStrings.size());
    }
    // Null for an index out of range.
    [[nodiscard]] const char* GetInputString(int index) const noexcept;
    // False, changing nothing, for an index out of range.
    bool SetInputString(int index, const char* text);

    // Loads the component again with the same texts and sets it up (a held plug-in stays).
    void Reload() override;
    // The text of a held plug-in, else the component's name; "" while empty.
    void GetPluginName(Core::CCharString& name) const override;

    // Itself for its class id and the holder interface; the rest as every slot value answers.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // "classId", "inputStringsCount", then "inputString0", "inputString1" and so on.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Loads the stored component and takes the stored texts. False, the value left empty, when
    // the component cannot be loaded or an entry is missing; a count above the component's
    // input strings is refused.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // A new value with a component of its own and the same texts; an empty value when the
    // component cannot be created again.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override;
    // The same class, component class id and texts.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

private:
    void Release() noexcept;

    Core::CCharString classId;
    Core::CCharString pluginText;
    // Set by SetPlugin: the plug-in is shared, not loaded by class id.
    bool isHeldPlugin = false;
    std::vector<Core::CCharString> inputStrings;
};

} // namespace Mirren::Audio::PluginHost
