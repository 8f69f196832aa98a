// A hosted VST2 effect as a framework plug-in: loaded from its module, opened, described, its
// processor and programs offered, closed and released when it goes; and the enumeration of the
// effects a shell module holds.
#pragma once

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/PluginModule.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPreset.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPresetFile.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/Serialization/Serialize.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Mirren::Audio::VSTHost
{

class CVSTAudioProcessor;
class CVSTEditorAdapter;

using CVSTPresets = CoreUtilities::TDynamicCollection<CVSTPreset, Plugin::IPreset>;

// Owns one effect and one reference of its module; built by LoadVSTPlugin. The host callback
// finds the adapter through the effect's resvd1 and serves the effect from it once it is
// attached. Driven from one thread; the host callback may read it from any thread. Its state is
// the plug-in's entries in the host's own state (VSTPluginState.cpp).
class CVSTPluginAdapter : public virtual Plugin::IAudioPlugin,
                          public virtual Serialization::ISerializable
{
public:
    // The effects of a module one by one: a shell module's sub-plug-ins by id and name, any
    // other module's one effect as id 0. Holds the module from Start to Close or destruction.
    class CVSTShellIterator
    {
    public:
        explicit CVSTShellIterator(const char* path);
        CVSTShellIterator(const CVSTShellIterator&) = delete;
        CVSTShellIterator& operator=(const CVSTShellIterator&) = delete;
        virtual ~CVSTShellIterator();

        // True when there is no current item.
        [[nodiscard]] virtual bool IsDone() const { return currentID == -1; }
        // Closes the effect and releases the module; the iterator is done.
        virtual void Close();
        // Loads the module and moves to the first item; done at once when the module, its entry
        // or its effect is missing.
        virtual void Start();
        // Moves to the next sub-plug-in of a shell; any other module is then done.
        virtual void Next();

        // -1 when done.
        [[nodiscard]] int32_t GetCurrentID() const noexcept { return currentID; }
        [[nodiscard]] const char* GetCurrentName() const { return currentName.c_str(); }

    private:
        void ReadSingleEffect();

        int32_t currentID = -1;
        Core::CCharString currentName;
        PluginHost::PluginModule module = nullptr;
        AEffect* effect = nullptr;
        Core::CCharString path;
        bool isShell = false;
    };

    // Not RT: opens the effect and reads its description; takes over the module reference.
    // defaultName stands for an effect that reports no name.
    CVSTPluginAdapter(AEffect* effect, PluginHost::PluginModule module, const char* defaultName);
    CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
    CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;
    // Detaches, closes the effect once and releases the module.
    ~CVSTPluginAdapter() override;

    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return &productInfo;
    }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override;
    // One preset per program of the effect.
    [[nodiscard]] Containers::IVector<Plugin::IPreset>* GetFactoryPresets() override
    {
        return &presets;
    }
    // Null when the effect announces no editor.
    [[nodiscard]] Plugin::IPluginEditor* GetEditor() override;
    // FXP and FXB files.
    [[nodiscard]] DataModel::IFileLoader* GetPresetFileLoader() override { return &presetFile; }
    [[nodiscard]] DataModel::IFileSaver* GetPresetFileSaver() override { return &presetFile; }
    [[nodiscard]] CVSTPresetFile& GetPresetFile() noexcept { return presetFile; }

    // Not RT: "version", "bypassed", "uniqueID", then the bank chunk of a plug-in that keeps
    // its programs as chunks or "p0", "p1", ... of any other, then "programNumber" and
    // "programName". False when any write failed or the plug-in handed out no usable chunk
    // (which is then not written).
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Not RT: applies the entries in that order. An entry missing from a complete stream keeps
    // the plug-in's current value; a state of another plug-in ("uniqueID") is refused after its
    // bypass was applied. True when "bypassed", "uniqueID" (and "chunk" for a plug-in of
    // chunks) were present, else whether the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    // 2 at construction; a complete state without "version" is of the older layout, 1.
    [[nodiscard]] int32_t GetStateVersion() const noexcept { return stateVersion; }

    // The effect's unique id, read live.
    [[nodiscard]] int32_t GetUniqueID() const noexcept { return effect->uniqueID; }
    // The hosted effect itself, for callers that drive it beside the adapter.
    [[nodiscard]] AEffect* GetEffect() noexcept { return effect; }
    // For the host callback: whether the adapter serves its effect yet, and its processor.
    [[nodiscard]] bool IsAttached() const noexcept { return isAttached; }
    [[nodiscard]] CVSTAudioProcessor& GetProcessor() noexcept { return *processor; }
    // The effect's editor, null when the effect announces none.
    [[nodiscard]] CVSTEditorAdapter* GetEditorAdapter() noexcept { return editor.get(); }

private:
    [[nodiscard]] Core::CCharString ReadEffectText(int32_t opcode) const;
    void ReadDescription(const char* defaultName);

    std::atomic<bool> isAttached{false};
    DSP::CFilterProductInfo productInfo;
    PluginHost::PluginModule module;
    AEffect* effect;
    std::unique_ptr<CVSTAudioProcessor> processor;
    std::unique_ptr<CVSTEditorAdapter> editor;
    int32_t stateVersion;
    CVSTPresets presets;
    CVSTPresetFile presetFile;
};

// The kind code of the product description for a VST2 category.
[[nodiscard]] int ConvertVSTCategory(intptr_t category) noexcept;

// Not RT: loads the module at path (UTF-8) and creates its effect, the sub-plug-in shellID of a
// shell (0 for an ordinary module). Null when the module, its entry or its effect is missing or
// the effect reports what no host can honour (channel counts outside 0..128, negative parameter
// or program counts, no processReplacing); the module is then released and reason, when given,
// receives one line naming the module and the cause.
[[nodiscard]] std::unique_ptr<CVSTPluginAdapter> LoadVSTPlugin(const char* path, int32_t shellID,
                                                               Core::CCharString* reason = nullptr);

// Not RT: whether loading the module with shellID gives an effect of that unique id.
[[nodiscard]] bool CheckVSTShellPluginID(const char* path, int32_t shellID);

// The file name of path without folder and extension, the name of an effect that has none.
[[nodiscard]] Core::CCharString GetVSTDefaultName(const char* path);

} // namespace Mirren::Audio::VSTHost
