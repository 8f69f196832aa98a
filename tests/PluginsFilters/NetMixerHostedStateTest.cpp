// The product plug-in's state: the switches that presets leave alone, and hosted plug-ins in a
// strip's chain: a Debian equaliser and its parameters come back from the saved state and process
// the same, and a hosted plug-in that finishes loading in the background after the state was
// applied still reaches its slot.
#include "PluginsFilters/ProductPlugin.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Core/Array.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"
#include "Mirren/DataModel/DelayLoadedValue.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/PluginFactoryRegistration.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "NetMixerTestSupport.h"
#include "StandInPlugin.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Support/HashedNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace PluginsFilters
{
namespace
{

namespace DSP = Mirren::Audio::DSP;
namespace Plugin = Mirren::Audio::Plugin;
using Mirren::DataModel::Objects::IDelayLoadConnection;
using Mirren::DataModel::Objects::IDelayLoadedValue;
using Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::Testing::HashedNoise;

// The equaliser test skips itself when this file cannot be read, so the other tests here do not
// depend on it.
constexpr const char* kHostedStateEqualiserPath = "/usr/lib/vst/3BandEQ-vst.so";
constexpr double kHostedStateRate = 48000.0;
// Both the largest block announced to the processors and the length of every block processed. The
// index arithmetic on the output of Process relies on the two being the same.
constexpr int kHostedStateBlock = 64;
constexpr int kHostedStateBlocks = 16;
// Strip 1's first slot among the mixer's custom properties.
constexpr int kHostedStateSlot = 0;

// The product plug-in as the framework's own host makes it, set up for stereo in and out.
class CHostedStateProduct
{
public:
    CHostedStateProduct()
        : plugin(static_cast<Plugin::IAudioPlugin*>(Mirren::Runtime::CreateObject(
              kProductClassId, Mirren::Runtime::kAudioPluginFactoryInterfaceId)))
    {
        // Stays null when no plug-in was created or when it is of another class; IsMade reports
        // either case.
        fromCore = dynamic_cast<Plugin::CAudioPluginFromCore*>(plugin.get());
    }

    // Has to be asserted before anything else is called: the other methods dereference the plug-in
    // without a check.
    [[nodiscard]] bool IsMade() const { return fromCore != nullptr; }
    [[nodiscard]] Plugin::CAudioPluginInternalsBase& Internals() const
    {
        return fromCore->GetInternals();
    }
    [[nodiscard]] Plugin::IAudioProcessor& Processor() const
    {
        return *plugin->GetAudioProcessor();
    }
    // Needed before Process only; parameters, state and slot values are also used on a product
    // that was never started.
    void Start() const
    {
        const DSP::CFilterInitConfig setup{true, kHostedStateBlock, 2, 0, 2, 2, false};
        Processor().Initialize(kHostedStateRate, setup);
        Processor().StartProcessing();
    }
    // The published input parameter of that name (the adapter's "Bypass" comes first); fails
    // the test when there is none.
    [[nodiscard]] auto& Param(const std::string& name) const
    {
        const auto& infos = Internals().GetInputParamsInfo();
        int index = 0;
        // The search stops at the last parameter even without a match, so the index stays valid
        // for the check and the return below. The list must hold at least one parameter.
        while (index < infos.GetCount() - 1 && name != infos.GetAt(index).GetName())
            ++index;
        // An ASSERT cannot be used in a function that returns a value. On a mismatch the failure
        // is recorded and the last parameter is returned.
        EXPECT_EQ(name, infos.GetAt(index).GetName());
        auto& processor = dynamic_cast<Plugin::CAudioPluginFromCore::CAudioProcessor&>(Processor());
        return processor.GetInputParams().GetAt(index);
    }
    // The slot's published value, a copy that shares its plug-in.
    [[nodiscard]] std::unique_ptr<IDynamicPropertyValue> SlotValue() const
    {
        // CreateValue hands over a new object, which the caller owns from here on.
        return std::unique_ptr<IDynamicPropertyValue>(
            Internals().GetInputCustomProperties().GetFactory(kHostedStateSlot).CreateValue());
    }
    // Blocks first to first + count of the noise; the two output channels, one after the other.
    [[nodiscard]] std::vector<float> Process(int first, int count) const
    {
        // The streams below keep raw pointers into these buffers, so they are refilled in place
        // for each block and never resized.
        std::vector<std::vector<float>> inputs(2, std::vector<float>(kHostedStateBlock));
        std::vector<std::vector<float>> outputs(2, std::vector<float>(kHostedStateBlock));
        std::vector<DSP::CAudioStream> inputStreams;
        std::vector<DSP::CAudioStream> outputStreams;
        for (int channel = 0; channel < 2; ++channel)
        {
            inputStreams.emplace_back(inputs[static_cast<size_t>(channel)].data(),
                                      kHostedStateBlock);
            outputStreams.emplace_back(outputs[static_cast<size_t>(channel)].data(),
                                       kHostedStateBlock);
        }
        // Taken only once both channels are in the stream vectors, as an insertion may move the
        // elements that data() points to.
        DSP::CAudioStreams inputVector(2, inputStreams.data(), false);
        DSP::CAudioStreams outputVector(2, outputStreams.data(), false);
        DSP::CProcessContext context;
        context.inputs = &inputVector;
        context.outputs = &outputVector;
        context.samplesCount = kHostedStateBlock;
        std::vector<float> result;
        for (int block = first; block < first + count; ++block)
        {
            // The noise follows the absolute block number, so separate calls continue one signal:
            // Process(4, 2) goes on where Process(0, 4) ended, at sample 256.
            for (int channel = 0; channel < 2; ++channel)
                for (int index = 0; index < kHostedStateBlock; ++index)
                    inputs[static_cast<size_t>(channel)][static_cast<size_t>(index)] =
                        HashedNoise(channel, block * kHostedStateBlock + index);
            Processor().Process(context);
            // Sample s of channel c in the n-th block returned lands at (2n + c) * 64 + s. For n =
            // 1, c = 1 and s = 5 that is 197.
            for (int channel = 0; channel < 2; ++channel)
                result.insert(result.end(), outputs[static_cast<size_t>(channel)].begin(),
                              outputs[static_cast<size_t>(channel)].end());
        }
        return result;
    }

private:
    std::unique_ptr<Plugin::IAudioPlugin> plugin;
    // A second view of the object that plugin owns, not an owner itself.
    Plugin::CAudioPluginFromCore* fromCore = nullptr;
};

// The equaliser's effect behind a slot value, null when none is attached.
AEffect* HostedStateEffect(const IDynamicPropertyValue* value)
{
    // A null value passes through the cast as null, so callers need not check it first.
    const auto* slot = dynamic_cast<const Mirren::Audio::VSTHost::CVSTPluginPropertyValue*>(value);
    if (slot == nullptr)
        return nullptr;
    // The effect is not owned by the caller: the value has to stay alive for as long as the
    // pointer is used.
    auto* adapter =
        dynamic_cast<Mirren::Audio::VSTHost::CVSTPluginAdapter*>(slot->GetPluginReference().get());
    return adapter == nullptr ? nullptr : adapter->GetEffect();
}

class NetMixerHostedStateTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a usable home.
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    // Both members are made anew for each test and outlive the products, which are locals of the
    // test bodies.
    Testing::CTemporaryDocuments documents;
    Plugin::Testing::CPluginTestHome home;
};

// "Spillover", and "Master Limiter" and "Aux Limiter", on by default, keep their values when a
// preset's state or an undo step is applied and follow the host's saved state; the switches beside
// them follow all three.
TEST_F(NetMixerHostedStateTest, PresetsAndUndoStepsLeaveTheLockedSwitchesAlone)
{
    // The two limiters are saved as off because they default to on: only a saved value that
    // differs from the default can show whether a state was applied or left alone.
    const struct
    {
        const char* name;
        double saved;
        bool isLocked;
    } kSwitches[] = {
        {"Spillover", 1.0, true},  {"Master Limiter", 0.0, true}, {"Aux Limiter", 0.0, true},
        {"Multicore", 1.0, false}, {"Master Mute", 1.0, false},   {"Aux Mute", 1.0, false},
    };
    CHostedStateProduct saved;
    ASSERT_TRUE(saved.IsMade());
    for (const auto& s : kSwitches)
        saved.Param(s.name).SetValue(s.saved);
    // No context: the host's saved state.
    for (const char* context : {Plugin::kContextPreset, "Undo", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(context != nullptr ? context : "host's state");
        Mirren::Containers::CNamedAttributes attributes;
        // For the host's state the attribute is left out altogether, not set to an empty text.
        if (context != nullptr)
            attributes.SetValue(Plugin::kContextAttribute, context);
        // The same object is written and then read, so both directions see the same context. The
        // test accepts a locked switch being left out at either step.
        Mirren::Serialization::CMemDataObject applied(&attributes);
        ASSERT_TRUE(saved.Internals().Serialize(applied));
        // A new product for each context starts from the defaults, so nothing restored in an
        // earlier round can pass for a result of this one.
        CHostedStateProduct restored;
        ASSERT_TRUE(restored.IsMade());
        ASSERT_TRUE(restored.Internals().DeSerialize(applied));
        for (const auto& s : kSwitches)
        {
            SCOPED_TRACE(s.name);
            auto& param = restored.Param(s.name);
            // "Master Limiter", saved as 0, is expected at its default for a preset and an undo
            // step and at 0 for the host's state. "Multicore" is expected at 1 in all three.
            EXPECT_EQ(param.GetValue(),
                      s.isLocked && context != nullptr ? param.GetInfo().GetDefault() : s.saved);
        }
    }
}

TEST_F(NetMixerHostedStateTest, StripWithADebianEqualiserSavesAndReloadsItsState)
{
    if (access(kHostedStateEqualiserPath, R_OK) != 0)
        GTEST_SKIP() << kHostedStateEqualiserPath << " is not installed (dpf-plugins-vst)";
    // Three different values, so that bands restored in the wrong order would show.
    constexpr float kBandGains[] = {0.9f, 0.2f, 0.7f};
    CHostedStateProduct saved;
    ASSERT_TRUE(saved.IsMade());
    saved.Start();
    {
        // This value ends with the block, before the state is written: from then on the slot alone
        // has to keep the equaliser and its settings.
        Mirren::Audio::VSTHost::CVSTPluginPropertyValue equaliser;
        ASSERT_TRUE(equaliser.LoadPluginFromPath(kHostedStateEqualiserPath, 0))
            << equaliser.GetLoadFailure().c_str();
        // The same rate, block length and channel counts as the product was started with, since
        // the equaliser will run inside it.
        Plugin::CCustomPropertyProcessingSetup setup;
        setup.sampleRate = kHostedStateRate;
        setup.maxBlockSize = kHostedStateBlock;
        setup.inputChannels = 2;
        setup.outputChannels = 2;
        equaliser.SetProcessingSetup(setup);
        AEffect* effect = HostedStateEffect(&equaliser);
        ASSERT_NE(effect, nullptr);
        // Set on the effect itself, past the product's own parameters, so the values can return
        // only through the state saved for the hosted plug-in.
        for (int band = 0; band < 3; ++band)
            effect->setParameter(effect, band, kBandGains[band]);
        saved.Internals().GetInputCustomProperties().GetFactory(kHostedStateSlot).SetValue(
            equaliser);
    }
    Mirren::Serialization::CMemDataObject state;
    ASSERT_TRUE(saved.Internals().Serialize(state));
    // Runs after the state was written. Both products then play the same blocks from block 0 with
    // no audio before them, so filter memory cannot make their outputs differ.
    const std::vector<float> expected = saved.Process(0, kHostedStateBlocks);

    CHostedStateProduct restored;
    ASSERT_TRUE(restored.IsMade());
    // Started before the state is applied, so the slot is filled in a product that is already set
    // up for processing.
    restored.Start();
    ASSERT_TRUE(restored.Internals().DeSerialize(state));
    // Held to the end of the test, because the effect read from it below is only borrowed.
    const std::unique_ptr<IDynamicPropertyValue> slot = restored.SlotValue();
    AEffect* effect = HostedStateEffect(slot.get());
    ASSERT_NE(effect, nullptr) << "the equaliser is loaded again from the state";
    for (int band = 0; band < 3; ++band)
        EXPECT_FLOAT_EQ(effect->getParameter(effect, band), kBandGains[band]) << band;
    const std::vector<float> output = restored.Process(0, kHostedStateBlocks);

    // Fatal, because the loop indexes both vectors by the size of one.
    ASSERT_EQ(output.size(), expected.size());
    float change = 0.0f;
    for (size_t index = 0; index < output.size(); ++index)
    {
        ASSERT_NEAR(output[index], expected[index], 1e-6f) << index;
        // Undoes the layout of Process: index 200 is channel 200 / 64 % 2 = 1 and sample 200 / 128
        // * 64 + 200 % 64 = 72.
        const int channel = static_cast<int>((index / kHostedStateBlock) % 2);
        const int sample = static_cast<int>((index / (2 * kHostedStateBlock)) * kHostedStateBlock +
                                            index % kHostedStateBlock);
        change = std::max(change, std::fabs(output[index] - HashedNoise(channel, sample)));
    }
    // Without this, two strips that both bypassed the equaliser would match and the test would
    // pass.
    EXPECT_GT(change, 0.05f) << "the equaliser shapes the strip";
}

// A gain plug-in, as the loader of a background-loaded slot value builds it.
class CBackgroundGainProcessor final : public Testing::CStandInProcessor
{
public:
    explicit CBackgroundGainProcessor(float gain) : gain(gain) {}
    void Process(const DSP::CProcessContext& context) noexcept override
    {
        // The gain is applied in place to what this call leaves in the outputs, so it has to come
        // first.
        PassAudioThrough(context);
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
        {
            float* output = context.outputs->GetAt(channel).GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
                output[sample] *= gain;
        }
    }

private:
    // Fixed at construction, so processing reads it without a lock; another gain takes another
    // plug-in.
    const float gain;
};

class CBackgroundGainPlugin final : public Plugin::IAudioPlugin
{
public:
    explicit CBackgroundGainPlugin(float gain) : processor(gain) {}
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    // Points to a member: valid only while the plug-in lives.
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }

private:
    CBackgroundGainProcessor processor;
};

// The loading that a value read from a state and its copies share; finished by the test, on a
// thread of its own.
struct SBackgroundGainLoad
{
    // Guards the listeners and the step to finished. The flag is atomic as well because IsLoading
    // reads it without the lock.
    std::mutex mutex;
    float gain = 1.0f;
    std::atomic<bool> isFinished{false};
    // Not owned. An entry leaves when its connection is destroyed or when the load finishes.
    std::vector<IDelayLoadedValue::IListener*> listeners;
};

// Gives the test access to loads that start deep inside a product's DeSerialize. The list has no
// lock of its own and keeps each load alive until it is cleared.
std::vector<std::shared_ptr<SBackgroundGainLoad>>& BackgroundGainLoads()
{
    static std::vector<std::shared_ptr<SBackgroundGainLoad>> loads;
    return loads;
}

// A slot value whose gain plug-in is built after the value was read: until then it has no
// plug-in and answers IDelayLoadedValue.
class CBackgroundGainValue final : public Mirren::Audio::PluginHost::CAudioPluginPropertyValue,
                                   public virtual IDelayLoadedValue
{
public:
    static constexpr const char* kClassId = "{6A0E44C1-2F5B-4D8E-9C3A-71B2D4E5F608}";

    CBackgroundGainValue() = default;
    // Copies share the load, so finishing it ends the loading for all of them at once.
    CBackgroundGainValue(const CBackgroundGainValue& other) = default;
    // Loaded already.
    explicit CBackgroundGainValue(float gain) : gain(gain)
    {
        // No load is attached here, so IsLoading answers false from the start.
        SetPlugin(std::make_unique<CBackgroundGainPlugin>(gain));
    }

    void Reload() override {}
    void GetPluginName(Mirren::Core::CCharString& name) const override { name = "Gain"; }
    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CBackgroundGainValue*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        // The interface is offered only while the load is pending. The cast matters because the
        // caller receives an untyped pointer, which must already point to the IDelayLoadedValue
        // part of the object.
        if (Mirren::Core::StringEquals(id, IDelayLoadedValue::kInterfaceId))
            return IsLoading() ? static_cast<IDelayLoadedValue*>(this) : nullptr;
        return CAudioPluginPropertyValue::GetInterface(id);
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CBackgroundGainValue(*this);
    }
    [[nodiscard]] bool Serialize(Mirren::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteDouble("gain", gain);
    }
    // Starts the loading, which the test finishes.
    [[nodiscard]] bool DeSerialize(Mirren::Serialization::IReadDataStream& stream) override
    {
        double read = 1.0;
        // A state without a gain fails the read before a load is created or listed.
        if (!stream.ReadDouble("gain", read))
            return false;
        gain = static_cast<float>(read);
        load = std::make_shared<SBackgroundGainLoad>();
        // Set before the load is listed, since Finish builds the plug-in from the load's gain and
        // not from the value's.
        load->gain = gain;
        BackgroundGainLoads().push_back(load);
        return true;
    }

    [[nodiscard]] IDelayLoadConnection* AddLoadListener(IListener* listener) override
    {
        // Null tells the caller that there is nothing to wait for: either no load was ever started
        // or, below, it has finished.
        if (load == nullptr)
            return nullptr;
        // The check and the registration share one lock. Otherwise Finish could run between them
        // and the new listener would never be told.
        const std::lock_guard<std::mutex> guard(load->mutex);
        if (load->isFinished.load())
            return nullptr;
        load->listeners.push_back(listener);
        // The caller owns the connection, and destroying it ends the registration. Its destructor
        // takes the same lock, so it must not be destroyed while that lock is held.
        return new CConnection(load, listener);
    }
    [[nodiscard]] bool IsLoading() const override
    {
        // Takes no lock, so a listener may ask this while Finish holds the mutex.
        return load != nullptr && !load->isFinished.load();
    }

    // Builds the plug-in and tells the listeners, under the load's lock so that an unregistered
    // listener is never told.
    static void Finish(SBackgroundGainLoad& load)
    {
        // Built before the lock is taken, to hold it briefly. Listeners get a reference to this
        // local, so they must copy what they want to keep.
        const CBackgroundGainValue loaded(load.gain);
        const std::lock_guard<std::mutex> guard(load.mutex);
        load.isFinished.store(true);
        for (IListener* listener : load.listeners)
            listener->Execute(loaded);
        // Each registration is told at most once; a connection destroyed later finds nothing left
        // to remove.
        load.listeners.clear();
    }

private:
    class CConnection final : public IDelayLoadConnection
    {
    public:
        CConnection(std::shared_ptr<SBackgroundGainLoad> load, IListener* listener)
            : load(std::move(load)), listener(listener)
        {
        }
        ~CConnection() override
        {
            // Waits for a Finish in progress, so once the destructor returns the listener is no
            // longer called and may be destroyed.
            const std::lock_guard<std::mutex> guard(load->mutex);
            auto& listeners = load->listeners;
            listeners.erase(std::remove(listeners.begin(), listeners.end(), listener),
                            listeners.end());
        }

    private:
        // Shared, so the mutex and the list outlast the value that created the connection.
        std::shared_ptr<SBackgroundGainLoad> load;
        IListener* listener;
    };

    float gain = 1.0f;
    // Null in a value built with its plug-in; set only by DeSerialize or by copying a value that
    // has one.
    std::shared_ptr<SBackgroundGainLoad> load;
};

// The ratio of the output's peak to the input's over the given blocks.
float BackgroundGainRatio(const std::vector<float>& output, int first)
{
    float outputPeak = 0.0f;
    float inputPeak = 0.0f;
    for (size_t index = 0; index < output.size(); ++index)
    {
        const int channel = static_cast<int>((index / kHostedStateBlock) % 2);
        // The number of the first block must match the call that produced the output. With first =
        // 6, index 200 belongs to sample (6 + 1) * 64 + 8 = 456.
        const int sample = (first + static_cast<int>(index / (2 * kHostedStateBlock))) *
                               kHostedStateBlock +
                           static_cast<int>(index % kHostedStateBlock);
        outputPeak = std::max(outputPeak, std::fabs(output[index]));
        inputPeak = std::max(inputPeak, std::fabs(HashedNoise(channel, sample)));
    }
    // For a constant gain the ratio of the peaks is the gain itself. The input must not be empty
    // or silent, as its peak is the divisor.
    return outputPeak / inputPeak;
}

TEST_F(NetMixerHostedStateTest, APluginThatFinishesLoadingAfterTheStateReachesItsSlot)
{
    // Static, so that repeating the test in one process registers the class only once. Reading the
    // state needs the registration to create the value.
    static const bool isRegistered =
        Mirren::Runtime::TStaticRegistration<CBackgroundGainValue, IDynamicPropertyValue>::Register();
    ASSERT_TRUE(isRegistered);
    // Drops loads left by an earlier run, so the count checked below covers this test alone.
    BackgroundGainLoads().clear();
    Mirren::Serialization::CMemDataObject state;
    {
        CHostedStateProduct saved;
        ASSERT_TRUE(saved.IsMade());
        // This value is loaded already and adds nothing to the list of loads; only the gain goes
        // into the state.
        saved.Internals().GetInputCustomProperties().GetFactory(kHostedStateSlot).SetValue(
            CBackgroundGainValue(0.5f));
        ASSERT_TRUE(saved.Internals().Serialize(state));
    }

    CHostedStateProduct restored;
    ASSERT_TRUE(restored.IsMade());
    restored.Start();
    ASSERT_TRUE(restored.Internals().DeSerialize(state));
    // Exactly one load: the slot's value was read once, and front() below is the load its handler
    // waits for.
    ASSERT_EQ(BackgroundGainLoads().size(), 1u);
    const auto& handler = restored.Internals().GetDelayLoadHandler(kHostedStateSlot);
    EXPECT_TRUE(handler.IsWatching());
    // The neighbouring slot got no loading value, so its handler must stay idle.
    EXPECT_FALSE(restored.Internals().GetDelayLoadHandler(kHostedStateSlot + 1).IsWatching());
    // Still loading: the slot has no plug-in and the strip plays unchanged.
    EXPECT_NEAR(BackgroundGainRatio(restored.Process(0, 4), 0), 1.0f, 1e-3f);

    // The listeners run on this thread inside Finish, so after the join the slot has already been
    // given its new value.
    std::thread loader([] { CBackgroundGainValue::Finish(*BackgroundGainLoads().front()); });
    loader.join();
    const std::unique_ptr<IDynamicPropertyValue> slot = restored.SlotValue();
    const auto* loaded = dynamic_cast<const CBackgroundGainValue*>(slot.get());
    ASSERT_NE(loaded, nullptr);
    // The slot now holds a copy of the finished value, which has no load of its own.
    EXPECT_FALSE(loaded->IsLoading());
    EXPECT_NE(loaded->GetPluginReference(), nullptr) << "the loaded plug-in reached the slot";
    // The next blocks take the new value, and the strip plays through the plug-in.
    static_cast<void>(restored.Process(4, 2));
    // Blocks 4 and 5 are left out of the measurement, as the change may fall within them; the
    // peaks are compared from block 6 on.
    EXPECT_NEAR(BackgroundGainRatio(restored.Process(6, 4), 6), 0.5f, 1e-3f);
    BackgroundGainLoads().clear();
}

} // namespace
} // namespace PluginsFilters
