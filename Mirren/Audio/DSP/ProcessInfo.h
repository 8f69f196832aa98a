// The channel layouts a filter offers: a list of I/O configurations, a default among them, and
// a main configuration (the process info itself) that stands for the filter when none is chosen.
#pragma once

#include "Mirren/Audio/DSP/IOConfiguration.h"

namespace Mirren::Audio::DSP
{

using CIOConfigurations = CoreUtilities::TDynamicCollection<CIOConfiguration, IIOConfiguration>;

// Seen as an IIOConfiguration, a process info is its main configuration.
class IProcessInfo : public virtual IIOConfiguration
{
public:
    // In the order in which hosts and users see them.
    [[nodiscard]] virtual const CIOConfigurations& GetIOConfigurations() const = 0;
    [[nodiscard]] virtual CIOConfigurations& GetIOConfigurations() = 0;
    // Index of the layout to use when nothing else is chosen; -1 for none.
    [[nodiscard]] virtual int GetDefaultIOConfigurationIndex() const = 0;
    virtual ~IProcessInfo() {}
};

// A value object, built by the filter's constructor and left unchanged afterwards; not
// synchronised.
class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
    static constexpr const char* kMainConfigurationName = "Main";

    CProcessInfo() = default;
    CProcessInfo(const CProcessInfo& other) = default;
    explicit CProcessInfo(const IProcessInfo& other);
    // The main configuration "Main" with the channels (and default buses) of
    // CIOConfiguration's counted constructor; no configurations.
    CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputsInfo = nullptr,
                 const COutputInfo* outputsInfo = nullptr);
    // Copies of the first configurationsCount elements of configurations (none for a null
    // array), the given default, and a main configuration "Main" with as many channels as the
    // largest configuration; its buses stay empty until UpdateMainBuses.
    CProcessInfo(int configurationsCount, const CIOConfiguration* configurations,
                 int defaultIndex);
    CProcessInfo& operator=(const CProcessInfo& other);
    ~CProcessInfo() override = default;

    [[nodiscard]] const CIOConfigurations& GetIOConfigurations() const override
    {
        return configurations;
    }
    [[nodiscard]] CIOConfigurations& GetIOConfigurations() override { return configurations; }
    [[nodiscard]] int GetDefaultIOConfigurationIndex() const override { return defaultIndex; }
    void SetDefaultIOConfigurationIndex(int index) { defaultIndex = index; }

    // Appends a copy of configuration to the list; returns its index.
    int AddIOConfiguration(const IIOConfiguration& configuration);

private:
    CIOConfigurations configurations;
    int defaultIndex = -1;
};

// The main configuration's input buses become a copy of those of the configuration with the
// most input buses (a tie going to more input channels, then to the earlier one); the output
// buses likewise, chosen independently. A side where no configuration has a bus or a channel
// is left as it is.
void UpdateMainBuses(IProcessInfo& processInfo);

// The main configuration gets as many inputs (outputs) as the largest configuration; 0 without
// configurations. Added descriptions are defaults, surplus ones are dropped.
void UpdateMainChannels(IProcessInfo& processInfo);

// Index of the first configuration with exactly these counts (channels, then explicit buses);
// -1 for any argument matches every value. -1 when none matches.
[[nodiscard]] int FindIOConfiguration(const IProcessInfo& processInfo, int inputsCount,
                                      int outputsCount, int inputBusesCount,
                                      int outputBusesCount);

} // namespace Mirren::Audio::DSP
