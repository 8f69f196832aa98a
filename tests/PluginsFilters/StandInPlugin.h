// Stand-in hosted plug-ins for the mixer's tests: their audio passed through, the slot value that
// carries one, and a custom property value shared as filters receive it.
#pragma once

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace PluginsFilters::Testing
{

// A stand-in's processing: two inputs and two outputs, no latency, no tail, its audio passed
// through; what the stand-in does besides comes after PassAudioThrough in its own Process.
class CStandInProcessor : public Mirren::Audio::Plugin::IAudioProcessor
{
public:
    CStandInProcessor() : configuration(2, 2) {}

    [[nodiscard]] const Mirren::Audio::DSP::IIOConfiguration*
    GetIOConfiguration() const noexcept override
    {
        return &configuration;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
    void Process(const Mirren::Audio::DSP::CProcessContext& context) noexcept override
    {
        PassAudioThrough(context);
    }

protected:
    // RT: copies the context's inputs to its outputs, channel by channel, as far as both go.
    static void PassAudioThrough(const Mirren::Audio::DSP::CProcessContext& context) noexcept
    {
        if (context.inputs == nullptr || context.outputs == nullptr)
            return;
        const int channels = std::min(context.inputs->GetCount(), context.outputs->GetCount());
        for (int channel = 0; channel < channels; ++channel)
        {
            const Mirren::Audio::DSP::IAudioStream& input = context.inputs->GetAt(channel);
            float* output = context.outputs->GetAt(channel).GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
                output[sample] =
                    input.IsSilent() ? 0.0f : input.GetData()[sample * input.GetIncrement()];
        }
    }

private:
    Mirren::Audio::DSP::CIOConfiguration configuration;
};

// The slot value of a stand-in: the plug-in itself, holding a Processor (which names the product
// in kProductName), without I/O map or latency settings.
template<class Processor>
class TStandInPluginValue : public Mirren::Audio::PluginHost::IAudioPluginPropertyValue,
                            public Mirren::Audio::Plugin::IAudioPlugin
{
public:
    TStandInPluginValue() : info("vendor", Processor::kProductName, "1.0", "", "", 0) {}

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<TStandInPluginValue*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        return Mirren::Runtime::AnswerInterface<
            Mirren::Audio::Plugin::IAudioPlugin,
            Mirren::Audio::PluginHost::IAudioPluginPropertyValue>(*this, id);
    }
    [[nodiscard]] Mirren::DataModel::Objects::IDynamicPropertyValue* Clone() const override
    {
        return nullptr;
    }
    [[nodiscard]] bool
    IsEqual(const Mirren::DataModel::Objects::IDynamicPropertyValue& other) const override
    {
        return &other == this;
    }
    [[nodiscard]] const char* GetTypeId() const override
    {
        return Mirren::Audio::PluginHost::IAudioPluginPropertyValue::kInterfaceId;
    }
    [[nodiscard]] bool Serialize(Mirren::Serialization::IWriteDataStream&) const override
    {
        return true;
    }
    [[nodiscard]] bool DeSerialize(Mirren::Serialization::IReadDataStream&) override
    {
        return true;
    }
    [[nodiscard]] const Mirren::Audio::DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return &info;
    }
    [[nodiscard]] Mirren::Audio::Plugin::IAudioProcessor* GetAudioProcessor() override
    {
        return &processor;
    }

    Processor processor;
    Mirren::Audio::DSP::CFilterProductInfo info;
};

// A custom property value as filters receive it: shared, the test keeping one reference.
template<class Value>
struct TSharedValue
{
    using IValue = Mirren::DataModel::Objects::IDynamicPropertyValue;

    explicit TSharedValue(Value* created) : value(created)
    {
        Mirren::Core::OwnedPtr<const IValue> owned(created);
        item = Mirren::Core::RefCountItemPtr<const IValue&>::Adopt(
            Mirren::Core::MTRefCountItem<const IValue&>::Create(std::move(owned)));
    }
    Value* operator->() const { return value; }

    Value* value;
    Mirren::Core::RefCountItemPtr<const IValue&> item;
};

} // namespace PluginsFilters::Testing
