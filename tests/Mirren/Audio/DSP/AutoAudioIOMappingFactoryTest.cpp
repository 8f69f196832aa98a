// Automatic channel mappers asked for by name and interface id, with and without a prototype.
#include "Mirren/Audio/DSP/AutoAudioIOMappingFactory.h"

#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Runtime/TypeIds.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Audio::DSP
{
namespace
{

const char* const kConfigId = Runtime::TTypeIds<IAudioInitConfig>::GetInterfaceId();

// An inner configuration that answers 2 in / 1 out whatever it is asked.
class CStereoToMonoConfig : public virtual IAudioInitConfig
{
public:
    CAudioInitRequest& MapChannels(CAudioInitRequest& out, const IProcessInfo&,
                                   const CAudioInitRequest& in) const override
    {
        out = in;
        out.inputChannels = 2;
        out.outputChannels = 1;
        return out;
    }
};

// What the factory's mapper answers for an empty request to a processor with the given layout.
CAudioInitRequest AskEmpty(const Runtime::INamedObjectsFactory& factory, int processorInputs,
                           int processorOutputs)
{
    const std::unique_ptr<IAudioInitConfig> config(static_cast<IAudioInitConfig*>(
        factory.CreateObject(CAutoAudioIOMappingFactory::kObjectName, kConfigId, nullptr)));
    EXPECT_NE(config, nullptr);
    CAudioInitRequest out;
    if (config == nullptr)
        return out;
    const CProcessInfo processor(processorInputs, processorOutputs);
    (void)config->MapChannels(out, processor, CAudioInitRequest{});
    return out;
}

TEST(AutoAudioIOMappingFactoryTest, CreatesOnlyForItsNameAndId)
{
    const struct
    {
        const char* name;
        const char* interfaceId;
        bool isCreated;
    } kCases[] = {
        {"AudioInitConfig", "{A0BE585B-1E48-4115-926B-735420DD2024}", true},
        {"AudioInitConfig", "{A0BE585B-1E48-4115-926B-735420DD2025}", false},
        {"AudioInitConfig", "{a0be585b-1e48-4115-926b-735420dd2024}", false}, // byte for byte
        {"AudioInitConfig", Runtime::INamedObjectsFactory::kInterfaceId, false},
        {"audioinitconfig", "{A0BE585B-1E48-4115-926B-735420DD2024}", false},
        {"AudioInitConfigs", "{A0BE585B-1E48-4115-926B-735420DD2024}", false},
        {nullptr, "{A0BE585B-1E48-4115-926B-735420DD2024}", false},
        {"AudioInitConfig", nullptr, false},
    };
    const CAutoAudioIOMappingFactory factory;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << (c.name ? c.name : "(null)") << " "
                                          << (c.interfaceId ? c.interfaceId : "(null)"));
        void* const object = factory.CreateObject(c.name, c.interfaceId, nullptr);
        EXPECT_EQ(object != nullptr, c.isCreated);
        EXPECT_EQ(factory.CanCreate(c.name, c.interfaceId), c.isCreated);
        EXPECT_TRUE(factory.DestroyObject(object, kConfigId));
    }
}

TEST(AutoAudioIOMappingFactoryTest, WithoutPrototypeMakesAMapperWithoutMinimums)
{
    const CAutoAudioIOMappingFactory factory(nullptr);
    const CAudioInitRequest out = AskEmpty(factory, 2, 2);
    EXPECT_EQ(out.inputChannels, 0);
    EXPECT_EQ(out.outputChannels, 0);
}

TEST(AutoAudioIOMappingFactoryTest, MappersCopyThePrototypeAndShareItsInnerConfiguration)
{
    const CStereoToMonoConfig stereoToMono;
    auto factory = [&]
    {
        // The prototype given is gone before any mapper is made: the factory keeps its own copy.
        const CAutoAudioIOMapper prototype(3, 1, &stereoToMono);
        return std::make_unique<CAutoAudioIOMappingFactory>(&prototype);
    }();

    // Inner answer 2 in / 1 out, raised to 3 in by the minimum; the processor spreads its inputs.
    CAudioInitRequest out = AskEmpty(*factory, 2, 1);
    EXPECT_EQ(out.inputChannels, 3);
    EXPECT_EQ(out.outputChannels, 1);
    EXPECT_EQ(out.inputFactor, 2);

    // A clone outlives its source with a prototype of its own.
    const std::unique_ptr<Runtime::IClonableNamedObjectsFactory> clone(factory->Clone());
    factory.reset();
    ASSERT_NE(clone, nullptr);
    out = AskEmpty(*clone, 2, 1);
    EXPECT_EQ(out.inputChannels, 3);
    EXPECT_EQ(out.inputFactor, 2);

    const CAutoAudioIOMappingFactory copy(dynamic_cast<const CAutoAudioIOMappingFactory&>(*clone));
    out = AskEmpty(copy, 1, 1);
    EXPECT_EQ(out.inputChannels, 1) << "a narrowing processor gets the smaller count";
    EXPECT_EQ(out.outputChannels, 1);
}

TEST(AutoAudioIOMappingFactoryTest, DestroyKnowsOnlyTheConfigurationId)
{
    const CAutoAudioIOMappingFactory factory;
    void* const object =
        factory.CreateObject(CAutoAudioIOMappingFactory::kObjectName, kConfigId, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(factory.DestroyObject(object, nullptr));
    EXPECT_FALSE(factory.DestroyObject(object, Runtime::INamedObjectsFactory::kInterfaceId));
    EXPECT_TRUE(factory.DestroyObject(object, kConfigId));
    EXPECT_TRUE(factory.DestroyObject(nullptr, kConfigId));
}

} // namespace
} // namespace Mirren::Audio::DSP
