// A slot value with a ratio other than 1 hands out its plug-in inside the oversampling wrapper,
// set up at the oversampled rate; a slot at ratio 1 hands out the plug-in itself.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/AudioPluginWrapper.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Audio::PluginHost
{
namespace
{

// Does no audio work. It keeps the rate and block size of the latest Initialize, which is how the
// test sees the setup that reached the inner plug-in, with or without a wrapper around it.
class CRateRecordingProcessor : public Plugin::IAudioProcessor
{
public:
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &configuration;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
    void Process(const DSP::CProcessContext&) noexcept override {}
    void Initialize(double sampleRate, const DSP::CFilterInitConfig& setup) override
    {
        initializedRate = sampleRate;
        initializedBlock = setup.maxBlockSize;
    }

    DSP::CIOConfiguration configuration{2, 2};
    double initializedRate = 0.0;
    int32_t initializedBlock = 0;
};

class CRateRecordingPlugin : public Plugin::IAudioPlugin
{
public:
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    // The processor is a member, so its address stays the same for the life of the plug-in and the
    // test can compare against it.
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }

    CRateRecordingProcessor processor;
};

// Builds a new plug-in on every reload and remembers it.
class CReloadingSlotValue : public CAudioPluginPropertyValue
{
public:
    void Reload() override
    {
        auto created = std::make_unique<CRateRecordingPlugin>();
        // Taken before the move, which leaves created null. The pointer owns nothing: it is good
        // only while the slot keeps this plug-in, and each reload overwrites it.
        lastCreated = created.get();
        SetPlugin(std::move(created));
        InitializePlugin(false);
    }
    void GetPluginName(Core::CCharString& name) const override { name = "reloading"; }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        // The copy takes over lastCreated as a bare pointer, so until its own first reload it
        // names the plug-in that the source created.
        return new CReloadingSlotValue(*this);
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return SerializeSlotSettings(stream);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        static_cast<void>(DeserializeSlotSettings(stream));
        return true;
    }

    CRateRecordingPlugin* lastCreated = nullptr;
};

TEST(SlotOversamplingTest, ANewRatioReloadsAndThePluginQueryAnswersTheWrapper)
{
    CReloadingSlotValue value;
    Plugin::CCustomPropertyProcessingSetup setup;
    setup.sampleRate = 44100.0;
    setup.maxBlockSize = 256;
    // Set before the reload, because the reload is what initializes the plug-in with this rate.
    value.SetProcessingSetup(setup);
    value.Reload();
    auto* plain =
        static_cast<Plugin::IAudioPlugin*>(value.GetInterface(Plugin::IAudioPlugin::kInterfaceId));
    EXPECT_EQ(plain, value.lastCreated);
    EXPECT_DOUBLE_EQ(value.lastCreated->processor.initializedRate, 44100.0);

    // The new ratio alone causes the reload. The inner plug-in then runs at 44100 * 2 = 88200 with
    // blocks of 256 * 2 = 512.
    value.SetOversampling(2.0, 2);
    auto* answered =
        static_cast<Plugin::IAudioPlugin*>(value.GetInterface(Plugin::IAudioPlugin::kInterfaceId));
    // Gives null if the query answered the bare plug-in, and the assertion then stops before the
    // wrapper is used.
    auto* wrapper = dynamic_cast<CAudioPluginWrapper*>(answered);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(&wrapper->GetWrappedPlugin(), value.lastCreated);
    EXPECT_NE(wrapper->GetAudioProcessor(), &value.lastCreated->processor);
    EXPECT_DOUBLE_EQ(value.lastCreated->processor.initializedRate, 88200.0);
    EXPECT_EQ(value.lastCreated->processor.initializedBlock, 512);

    // Back at ratio 1 the slot holds the plug-in itself again.
    value.SetOversampling(1.0, 2);
    // The query returns an untyped pointer to the IAudioPlugin part, so the expected pointer goes
    // through that base before it loses its type. lastCreated is read afresh here, as the change
    // of ratio has built another plug-in.
    EXPECT_EQ(value.GetInterface(Plugin::IAudioPlugin::kInterfaceId),
              static_cast<void*>(static_cast<Plugin::IAudioPlugin*>(value.lastCreated)));
}

} // namespace
} // namespace Mirren::Audio::PluginHost
