// One channel layout of a filter: its input and output channels, each described, and their
// grouping into buses.
#pragma once

#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/ChannelInfo.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"

namespace Mirren::Audio::DSP
{

using CInputInfos = CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo>;
using COutputInfos = CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo>;
using CBusInfos = CoreUtilities::TDynamicCollection<CBusInfo, IBusInfo>;

// The counts of the input and output collections are the configuration's channel counts. The
// collections are handed out as they are, so that owners resize and fill them; nothing keeps
// the buses consistent with the channels after construction.
class IIOConfiguration : public virtual DataModel::IObjectInfo
{
public:
    [[nodiscard]] virtual const CInputInfos& GetInputsInfo() const = 0;
    [[nodiscard]] virtual CInputInfos& GetInputsInfo() = 0;
    [[nodiscard]] virtual const COutputInfos& GetOutputsInfo() const = 0;
    [[nodiscard]] virtual COutputInfos& GetOutputsInfo() = 0;
    [[nodiscard]] virtual const CBusInfos& GetInputBusesInfo() const = 0;
    [[nodiscard]] virtual CBusInfos& GetInputBusesInfo() = 0;
    [[nodiscard]] virtual const CBusInfos& GetOutputBusesInfo() const = 0;
    [[nodiscard]] virtual CBusInfos& GetOutputBusesInfo() = 0;
    virtual ~IIOConfiguration() {}
};

// A value object; not synchronised. The constructors that take counts give a side with
// channels and no buses one bus over all its channels ("Input", "Output"), and lay explicit
// buses out one after the other from channel 0.
class CIOConfiguration : public DataModel::CObjectInfo, public virtual IIOConfiguration
{
public:
    CIOConfiguration() = default;
    CIOConfiguration(const CIOConfiguration& other) = default;
    // Copies other's description and its four collections; an empty configuration for null.
    explicit CIOConfiguration(const IIOConfiguration* other);
    // inputsCount and outputsCount default channels (none for 0 or less), taken from
    // inputsInfo[i] and outputsInfo[i] where those arrays are given, then the default buses.
    CIOConfiguration(int inputsCount, int outputsCount, const char* name = nullptr,
                     const CInputInfo* inputsInfo = nullptr,
                     const COutputInfo* outputsInfo = nullptr);
    // As above, with inputBusesCount and outputBusesCount buses copied from the bus arrays
    // where given; their first channels are set to the running sum of the channels of the
    // buses before them, whatever the arrays hold. A side left without buses that has channels
    // gets its default bus.
    CIOConfiguration(int inputsCount, int outputsCount, const char* name,
                     const CInputInfo* inputsInfo, const COutputInfo* outputsInfo,
                     int inputBusesCount, int outputBusesCount, const CBusInfo* inputBuses,
                     const CBusInfo* outputBuses);
    CIOConfiguration& operator=(const CIOConfiguration& other) { return Assign(other); }
    ~CIOConfiguration() override = default;

    [[nodiscard]] const CInputInfos& GetInputsInfo() const override { return inputs; }
    [[nodiscard]] CInputInfos& GetInputsInfo() override { return inputs; }
    [[nodiscard]] const COutputInfos& GetOutputsInfo() const override { return outputs; }
    [[nodiscard]] COutputInfos& GetOutputsInfo() override { return outputs; }
    [[nodiscard]] const CBusInfos& GetInputBusesInfo() const override { return inputBuses; }
    [[nodiscard]] CBusInfos& GetInputBusesInfo() override { return inputBuses; }
    [[nodiscard]] const CBusInfos& GetOutputBusesInfo() const override { return outputBuses; }
    [[nodiscard]] CBusInfos& GetOutputBusesInfo() override { return outputBuses; }

    // Description, channels and buses of other, element by element; returns this configuration.
    CIOConfiguration& Assign(const IIOConfiguration& other);
    CIOConfiguration& Assign(const CIOConfiguration& other)
    {
        return Assign(static_cast<const IIOConfiguration&>(other));
    }

private:
    void StoreChannels(int inputsCount, int outputsCount, const CInputInfo* inputsInfo,
                       const COutputInfo* outputsInfo);
    void AddDefaultBuses();

    CInputInfos inputs;
    COutputInfos outputs;
    CBusInfos inputBuses;
    CBusInfos outputBuses;
};

// Same channel counts and the same buses (name, first channel and channels count, in order).
// Channel names, the configuration's name and its comments are not compared.
[[nodiscard]] bool AreIOConfigurationsEqual(const IIOConfiguration& first,
                                            const IIOConfiguration& second);

} // namespace Mirren::Audio::DSP
