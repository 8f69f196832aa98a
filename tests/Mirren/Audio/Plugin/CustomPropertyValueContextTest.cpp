// The context handed to custom property values: each part only to a value that answers its id,
// the sample rate only when it differs.
#include "Mirren/Audio/IO/AudioDataInterfaces.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CaptureCustomProperty.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::Plugin
{
namespace
{

class CContext final : public Runtime::IDynamicObject
{
public:
    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char*) override { return nullptr; }
};

class COwner final : public ICustomPropertyOwner
{
public:
    Runtime::IDynamicObject* context = nullptr;
    [[nodiscard]] Runtime::IDynamicObject* GetCustomPropertyContext() override { return context; }
};

// Answers every id of the context and records what it was given.
class CContextValue final : public Runtime::IDynamicObject,
                            public ICustomPropertyContextTarget,
                            public ICustomPropertyHandleTarget,
                            public IProcessingSetupTarget,
                            public DSP::ISampleRate
{
public:
    Runtime::IDynamicObject* context = nullptr;
    const ConstCustomPropertyHandle* handle = nullptr;
    int setupCalls = 0;
    CCustomPropertyProcessingSetup setup;
    double rate = 0.0;
    int rateCalls = 0;

    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (Core::StringEquals(id, ICustomPropertyContextTarget::kInterfaceId))
            return static_cast<ICustomPropertyContextTarget*>(this);
        if (Core::StringEquals(id, ICustomPropertyHandleTarget::kInterfaceId))
            return static_cast<ICustomPropertyHandleTarget*>(this);
        if (Core::StringEquals(id, IProcessingSetupTarget::kInterfaceId))
            return static_cast<IProcessingSetupTarget*>(this);
        if (Core::StringEquals(id, DSP::ISampleRate::kInterfaceId))
            return static_cast<DSP::ISampleRate*>(this);
        return nullptr;
    }
    void SetCustomPropertyContext(Runtime::IDynamicObject* given) override { context = given; }
    void SetCustomPropertyHandle(const ConstCustomPropertyHandle& given) override
    {
        handle = &given;
    }
    void SetProcessingSetup(CCustomPropertyProcessingSetup given) override
    {
        setup = given;
        ++setupCalls;
    }
    void SetSampleRate(double given) override
    {
        rate = given;
        ++rateCalls;
    }
    [[nodiscard]] double GetSampleRate() const override { return rate; }
};

TEST(CustomPropertyValueContextTest, EveryPartReachesAValueThatAsksForIt)
{
    CContext context;
    COwner owner;
    owner.context = &context;
    DataModel::Objects::CCaptureCustomProperty property;
    CCustomPropertyProcessingSetup setup;
    setup.sampleRate = 48000.0;
    setup.maxBlockSize = 512;
    setup.ioConfigIndex = 1;
    CContextValue value;
    InitCustomPropertyValue(value, &owner, &property, &setup);
    EXPECT_EQ(&context, value.context);
    EXPECT_EQ(&property, value.handle);
    EXPECT_EQ(1, value.rateCalls);
    EXPECT_DOUBLE_EQ(48000.0, value.rate);
    EXPECT_EQ(1, value.setupCalls);
    EXPECT_EQ(512, value.setup.maxBlockSize);
    EXPECT_EQ(1, value.setup.ioConfigIndex);

    // The same rate is not set again; the record still comes.
    ApplyCustomPropertyContext(value, nullptr, nullptr, &setup);
    EXPECT_EQ(1, value.rateCalls);
    EXPECT_EQ(2, value.setupCalls);
}

TEST(CustomPropertyValueContextTest, MissingArgumentsAndSilentValuesAreLeftAlone)
{
    COwner ownerWithoutContext;
    CContextValue value;
    ApplyCustomPropertyContext(value, &ownerWithoutContext, nullptr, nullptr);
    EXPECT_EQ(nullptr, value.context);
    EXPECT_EQ(nullptr, value.handle);
    EXPECT_EQ(0, value.setupCalls);
    EXPECT_EQ(0, value.rateCalls);

    CContext context;
    COwner owner;
    owner.context = &context;
    const CCustomPropertyProcessingSetup setup;
    DataModel::Objects::CEmptyDynamicPropertyValue silent;
    ApplyCustomPropertyContext(silent, &owner, nullptr, &setup);
}

} // namespace
} // namespace Mirren::Audio::Plugin
