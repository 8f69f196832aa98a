// The common base of the slot values that hold a plug-in: the shared plug-in, the slot's channel
// map, the oversampling choice, the processing options, the processing set-up and the adapter
// that fits it to the plug-in, and the two questions the loaders put to the user.
#pragma once

#include "Mirren/Audio/DSP/AudioProcessingOptions.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/PluginValueFactory.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"
#include "Mirren/Core/CharString.h"

#include <memory>

namespace Mirren::GUI
{
class IWindow;
}

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
}

namespace Mirren::Audio::DSP
{
class IAudioInitConfig;
}

namespace Mirren::Runtime
{
class INamedObjectsFactory;
}

namespace Mirren::Audio::PluginHost
{

// Lives with the skin's model, on one thread at a time. The plug-in is shared with the copies of
// the value (clones, the hosting filter's counted reference), and the last one to let go
// deletes it; so is the set-up adapter.
class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue,
                                  public virtual Plugin::IProcessingSetupTarget,
                                  public virtual Plugin::ICustomPropertyDescriptionTarget,
                                  public virtual Plugin::IAudioProcessingOptions
{
public:
    static constexpr const char* kClassId = "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}";

    static constexpr double kDefaultOversamplingRatio = 1.0;
    static constexpr int32_t kDefaultOversamplingQuality = 1;
    // The ratios the slot's menu offers, lowest first.
    static constexpr double kOfferedOversamplingRatios[] = {1.0, 2.0, 4.0, 8.0, 16.0};
    // The largest offered ratio not above ratio; the lowest for a ratio below it or not a number.
    [[nodiscard]] static double HoldOversamplingRatio(double ratio) noexcept;

    CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;
    ~CAudioPluginPropertyValue() override;

    // Builds the plug-in again from what the value records, keeping its state (after a change
    // of the oversampling, for one).
    virtual void Reload() = 0;
    // The name to show for the slot's plug-in.
    virtual void GetPluginName(Core::CCharString& name) const = 0;

    // The plug-in held; null when the slot is empty.
    [[nodiscard]] const std::shared_ptr<Plugin::IAudioPlugin>& GetPluginReference() const noexcept
    {
        return plugin;
    }
    [[nodiscard]] const DSP::CProcessorIOMap& GetIOMap() const noexcept { return ioMap; }
    // Copies map in and sets the plug-in up again when it differs from the slot's.
    void SetIOMap(const DSP::CProcessorIOMap& map);
    // Stores and reloads when the ratio or the quality changes.
    void SetOversampling(double ratio, int32_t quality);
    [[nodiscard]] double GetOversamplingRatio() const noexcept { return oversamplingRatio; }
    [[nodiscard]] int32_t GetOversamplingQuality() const noexcept { return oversamplingQuality; }

    void SetInfiniteTail(bool isInfinite) override { isInfiniteTail = isInfinite; }
    [[nodiscard]] bool IsInfiniteTail() const override { return isInfiniteTail; }
    void SetLatency(int32_t samples) override { latency = samples < 0 ? -1 : samples; }
    [[nodiscard]] int32_t GetLatency() const override { return latency; }

    // The set-up the host asks for. The plug-in is set up again unless both this request and
    // what the adapter makes of it are the ones it was set up for.
    void SetProcessingSetup(Plugin::CCustomPropertyProcessingSetup setup) override;
    [[nodiscard]] const Plugin::CCustomPropertyProcessingSetup& GetProcessingSetup() const noexcept
    {
        return processingSetup;
    }
    // The set-up of the plug-in's last initialisation, after the adapter (the request while
    // there is none).
    [[nodiscard]] const Plugin::CCustomPropertyProcessingSetup& GetEffectiveSetup() const noexcept
    {
        return effectiveSetup;
    }

    // Lets go of the adapter held, then asks metadata (null: none) for the one it makes under
    // IAudioInitConfig's object name and holds it (shared with later copies). The plug-in is
    // set up with it from its next initialisation on.
    void ConnectMetadata(const Runtime::INamedObjectsFactory* metadata);
    // Lets go of the adapter.
    void DisconnectMetadata() noexcept;
    // The metadata of the property's description.
    void SetCustomPropertyDescription(
        const DataModel::Objects::IConstCustomPropertyInfo& description) override;
    // Above 0 once the host gave one.
    [[nodiscard]] double GetSampleRate() const noexcept { return processingSetup.sampleRate; }

    // Itself for kClassId; the value, processing set-up, description and processing options
    // interfaces; the held plug-in for IAudioPlugin's id (null while empty); null for anything
    // else.
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    // Two slot values never compare equal, so that setting one always counts as a change.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    // Walks iterator from its first entry. None: null; one: that one, without asking; several:
    // the user picks one in a list titled formatName + " Plug-In Shell - Select". The result is
    // a clone the caller owns; null when the user cancels.
    [[nodiscard]] static std::unique_ptr<IAudioPluginPropertyValueFactory>
    ChoosePluginFromShell(GUI::IWindow* owner, IPluginValueFactoryIterator& iterator,
                          const char* formatName);
    // The box "Error Loading the Plug-In" for fileName; reason (null or empty: none), a line
    // naming what the module did wrong, follows the text after a blank line.
    static void ShowLoadFailure(GUI::IWindow* owner, const char* fileName, const char* formatName,
                                const char* reason = nullptr);
    // The text of that box.
    [[nodiscard]] static Core::CCharString
    FormatLoadFailure(const char* fileName, const char* formatName, const char* reason);

protected:
    CAudioPluginPropertyValue();
    // Shares the plug-in; copies every setting.
    CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);

    // Holds plugin (never null) in a new shared reference; the previous one is released.
    void SetPlugin(std::unique_ptr<Plugin::IAudioPlugin> newPlugin);
    // Shares a plug-in held elsewhere; null empties the slot.
    void SetSharedPlugin(std::shared_ptr<Plugin::IAudioPlugin> newPlugin) noexcept;
    // Lets go of the plug-in (deleted when no copy holds it any more).
    void ReleasePlugin() noexcept;
    // Sets the held plug-in up for the processing set-up as the adapter (when there is one)
    // fits it to the plug-in, with the channel counts the map asks for; applyDefaults pushes
    // the plug-in's defaults into it. Nothing without a plug-in.
    void InitializePlugin(bool applyDefaults);

    // "ioMap", "oversamplingRatio", "oversamplingQuality", "infiniteTail", "latency"; true when
    // all five were written.
    [[nodiscard]] bool SerializeSlotSettings(Serialization::IWriteDataStream& stream) const;
    // Reads them back (missing entries of a full stream take their defaults, of an incremental
    // one keep the current values); true when the map or the oversampling changed.
    [[nodiscard]] bool DeserializeSlotSettings(Serialization::IReadDataStream& stream);
    // Both are slot values with equal channel maps, oversampling and tail option.
    [[nodiscard]] bool IsSlotPartEqual(const IDynamicPropertyValue& other) const;

private:
    // What the adapter (when there is one) makes of setup for the held plug-in; setup itself
    // without an adapter or a plug-in that describes its layout.
    [[nodiscard]] Plugin::CCustomPropertyProcessingSetup
    AdaptSetup(const Plugin::CCustomPropertyProcessingSetup& setup) const;

    std::shared_ptr<Plugin::IAudioPlugin> plugin;
    DSP::CProcessorIOMap ioMap;
    double oversamplingRatio = kDefaultOversamplingRatio;
    int32_t oversamplingQuality = kDefaultOversamplingQuality;
    bool isInfiniteTail = false;
    int32_t latency = -1;
    Plugin::CCustomPropertyProcessingSetup processingSetup;
    Plugin::CCustomPropertyProcessingSetup effectiveSetup;
    std::shared_ptr<const DSP::IAudioInitConfig> setupAdapter;
};

} // namespace Mirren::Audio::PluginHost
