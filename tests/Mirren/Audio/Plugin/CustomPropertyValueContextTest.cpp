// The context handed to custom property values: each part only to a value that answers its id,
// the sample rate only when it differs.
#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Audio/Plugin/CustomPropertyValueContext.h"
#include "Mirren/Audio/Plugin/CustomPropertyValuePostCreateCallback.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// These tests check how custom property values receive a context, a property description and a
// processing setup. The first group passes them directly to a recording value that answers the
// interface ids and stores whatever arrives, so each test reads its fields and call counters
// afterwards. The second group takes the longer path: property infos with defaults are wrapped in
// factories, a reader runs over a record without content, and a callback handles each value that
// results. The objects are linked by plain pointers, so whatever is pointed to has to outlive its
// user.
class CContext final : public Runtime::IDynamicObject
{
public:
    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char*) override { return nullptr; }
};

class COwner final : public ICustomPropertyOwner
{
public:
    // Not owned. It stays null unless a test sets it, which is how an owner without a context is
    // made.
    Runtime::IDynamicObject* context = nullptr;
    [[nodiscard]] Runtime::IDynamicObject* GetCustomPropertyContext() override { return context; }
};

// Answers every id of the context and records what it was given.
class CCustomPropertyValueContextContextValue final : public Runtime::IDynamicObject,
                                                      public ICustomPropertyContextTarget,
                                                      public ICustomPropertyDescriptionTarget,
                                                      public IProcessingSetupTarget,
                                                      public DSP::ISampleRate
{
public:
    // The recorded fields start at null or zero, so a field still at that value shows that its
    // setter did not bring anything.
    Runtime::IDynamicObject* context = nullptr;
    const DataModel::Objects::IConstCustomPropertyInfo* description = nullptr;
    int setupCalls = 0;
    CCustomPropertyProcessingSetup setup;
    // GetSampleRate reports this value. It starts at 0.0, which differs from the 48000.0 used in
    // the test, so the first setup has to set the rate and a second identical one does not.
    double rate = 0.0;
    // Counted apart from the rate, because setting 48000.0 twice would leave the same number
    // behind.
    int rateCalls = 0;

    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // The result travels as void*, so the cast to the exact interface has to happen here. With
        // several bases, each may sit at its own address, and returning plain this would give the
        // caller a pointer to the wrong one.
        if (Core::StringEquals(id, ICustomPropertyContextTarget::kInterfaceId))
            return static_cast<ICustomPropertyContextTarget*>(this);
        if (Core::StringEquals(id, ICustomPropertyDescriptionTarget::kInterfaceId))
            return static_cast<ICustomPropertyDescriptionTarget*>(this);
        if (Core::StringEquals(id, IProcessingSetupTarget::kInterfaceId))
            return static_cast<IProcessingSetupTarget*>(this);
        if (Core::StringEquals(id, DSP::ISampleRate::kInterfaceId))
            return static_cast<DSP::ISampleRate*>(this);
        return nullptr;
    }
    void SetCustomPropertyContext(Runtime::IDynamicObject* given) override { context = given; }
    void SetCustomPropertyDescription(
        const DataModel::Objects::IConstCustomPropertyInfo& given) override
    {
        // Keeps only the address, so the description must outlive this value. The test compares
        // addresses, not contents.
        description = &given;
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

// Sends one full set of arguments and follows each to its field: the owner leads to the context,
// the property to the description, and the setup to both the rate and the whole record.
TEST(CustomPropertyValueContextTest, EveryPartReachesAValueThatAsksForIt)
{
    CContext context;
    COwner owner;
    owner.context = &context;
    const DataModel::Objects::CCustomPropertyInfo property;
    CCustomPropertyProcessingSetup setup;
    setup.sampleRate = 48000.0;
    setup.maxBlockSize = 512;
    setup.ioConfigIndex = 1;
    CCustomPropertyValueContextContextValue value;
    InitCustomPropertyValue(value, &owner, &property, &setup);
    EXPECT_EQ(&context, value.context);
    EXPECT_EQ(&property, value.description);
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
    CCustomPropertyValueContextContextValue value;
    // The owner is present but returns a null context, and the other two arguments are null, so no
    // setter may run and both counters stay 0.
    ApplyCustomPropertyContext(value, &ownerWithoutContext, nullptr, nullptr);
    EXPECT_EQ(nullptr, value.context);
    EXPECT_EQ(nullptr, value.description);
    EXPECT_EQ(0, value.setupCalls);
    EXPECT_EQ(0, value.rateCalls);

    CContext context;
    COwner owner;
    owner.context = &context;
    const CCustomPropertyProcessingSetup setup;
    DataModel::Objects::CEmptyDynamicPropertyValue silent;
    // Nothing is asserted after this call. The test asks only that it returns when the value is of
    // a kind that takes none of the parts.
    ApplyCustomPropertyContext(silent, &owner, nullptr, &setup);
}

// A value with a sample rate of its own, as audio data that resamples itself, that also
// remembers the description of its property.
class CRateValue final : public DataModel::Objects::IDynamicPropertyValue,
                         public DSP::ISampleRate,
                         public ICustomPropertyDescriptionTarget
{
public:
    double rate = 0.0;
    const DataModel::Objects::IConstCustomPropertyInfo* description = nullptr;

    // The const lookup answers nothing, so the interfaces are reachable only through a non-const
    // value.
    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (Core::StringEquals(id, ICustomPropertyDescriptionTarget::kInterfaceId))
            return static_cast<ICustomPropertyDescriptionTarget*>(this);
        return Core::StringEquals(id, DSP::ISampleRate::kInterfaceId)
                   ? static_cast<DSP::ISampleRate*>(this)
                   : nullptr;
    }
    void SetCustomPropertyDescription(
        const DataModel::Objects::IConstCustomPropertyInfo& given) override
    {
        description = &given;
    }
    [[nodiscard]] const char* GetTypeId() const override { return nullptr; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
    // The copy constructor carries over both the rate and the description pointer, so a clone
    // shows what its source had already received. The caller owns the returned object.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override { return new CRateValue(*this); }
    // Equality looks at the rate alone. Two values at 44100.0 with different descriptions are
    // equal, while a value of another class fails the cast and is unequal.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* const same = dynamic_cast<const CRateValue*>(&other);
        return same != nullptr && same->rate == rate;
    }
    void SetSampleRate(double given) override { rate = given; }
    [[nodiscard]] double GetSampleRate() const override { return rate; }
};

class CIndexLog final : public Core::TIArgCommand<int>
{
public:
    // Keeps the order of the calls as well as the indexes, so a repeated, missing or swapped
    // notification changes the comparison.
    std::vector<int> indexes;
    void Execute(int index) override { indexes.push_back(index); }
};

class CPropertyInfos final
    : public Containers::IConstVector<DataModel::Objects::IConstCustomPropertyInfo>
{
public:
    // Holding each info by pointer keeps its address fixed while the vector grows, so references
    // handed out by GetAt stay valid.
    std::vector<std::unique_ptr<DataModel::Objects::CCustomPropertyInfo>> infos;
    [[nodiscard]] int GetCount() const override { return static_cast<int>(infos.size()); }
    [[nodiscard]] const DataModel::Objects::IConstCustomPropertyInfo&
    GetAt(int index) const override
    {
        // There is no range check, so the index must lie between 0 and GetCount() - 1.
        return *infos[static_cast<std::size_t>(index)];
    }
};

TEST(CustomPropertyValuePostCreateCallbackTest,
     ADefaultFallenBackToGetsItsDescriptionAndTheSetupAndEachIndexIsTold)
{
    using DataModel::Objects::IConstCustomPropertyInfo;
    using DataModel::Objects::IDynamicPropertyValue;
    CPropertyInfos infos;
    for (int index = 0; index < 2; ++index)
    {
        infos.infos.push_back(std::make_unique<DataModel::Objects::CCustomPropertyInfo>());
        // Each default starts with rate 0.0 and no description, so the 44100.0 and the description
        // found at the end must have been supplied on the way.
        infos.infos.back()->SetDefault(CRateValue());
    }
    TMTRefCountCaptureObjectFactories<const IDynamicPropertyValue&, IConstCustomPropertyInfo,
                                      DataModel::Objects::CCustomPropertyInfo>
        properties(infos, nullptr);
    CCustomPropertyProcessingSetup setup;
    setup.sampleRate = 44100.0;
    CIndexLog log;
    // The log and the factories are passed by address. Both are declared earlier, and locals are
    // destroyed in reverse order, so they outlive the callback.
    CCustomPropertyValuePostCreateCallback callback(nullptr, setup, &log, &properties);
    Serialization::CMemDataObject empty;
    TInputObjectsDeSerializer<IDynamicPropertyValue, IConstCustomPropertyInfo> reader(
        properties, nullptr, &callback);
    // The record holds no stored values, which makes the reader fall back to the defaults. The
    // result is dropped because the test judges the values themselves.
    static_cast<void>(reader.DeSerialize(empty));
    // Index 1 is checked rather than 0, so a description taken from the first property for all of
    // them would not match.
    const std::unique_ptr<IDynamicPropertyValue> value(properties.GetAt(1).CreateValue());
    const auto* const rated = dynamic_cast<const CRateValue*>(value.get());
    ASSERT_NE(nullptr, rated);
    EXPECT_DOUBLE_EQ(44100.0, rated->rate);
    EXPECT_EQ(&properties.GetAt(1).GetInfo(), rated->description);
    // Two properties give exactly the indexes 0 and 1, once each and in ascending order.
    EXPECT_EQ((std::vector<int>{0, 1}), log.indexes);
}

} // namespace
} // namespace Mirren::Audio::Plugin
