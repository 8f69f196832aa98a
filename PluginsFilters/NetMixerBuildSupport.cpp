// The descriptions and repeated steps of the mixer's building.
#include "PluginsFilters/NetMixerBuildSupport.h"

#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/Audio/DSP/Filters/FaderGain.h"
#include "Mirren/Audio/DSP/Filters/MuteFilter.h"
#include "Mirren/Audio/DSP/Filters/PeakMeter.h"
#include "Mirren/Audio/DSP/Filters/SimplePan.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "PluginsFilters/HardWiredInitConfig.h"

namespace PluginsFilters::NetMixerBuild
{

using Mirren::Audio::DSP::BypassPredicate;

namespace
{

constexpr int32_t kFirstPort = 8000;
constexpr int32_t kPortStep = 10;
// The highest number that fits a 16-bit port.
constexpr double kMaxPort = 65535.0;

// A count followed by its word, the singular for one.
class CCountToText final : public Mirren::DataModel::Objects::CParamValueToText
{
public:
    // The base class writes the bare number without decimals; the word is added in ValueToText,
    // where it can depend on the value.
    CCountToText(const char* singular, const char* plural)
        : CParamValueToText("%.0f", false, "{value}"), singular(singular), plural(plural)
    {
    }
    CCountToText(const CCountToText& other) = default;

    // The result is a duplicate, as shown is destroyed on return; a null text makes the call do
    // nothing.
    void ValueToText(double value, char** text) const override
    {
        if (text == nullptr)
            return;
        Mirren::Core::CCharString shown;
        FormatValue(value, shown);
        shown.Append(" ");
        // Compares the formatted text, not the value, so the word agrees with the number as shown:
        // 1.2 reads "1 strip". The space is already appended, hence "1 " in the test; 0 and 3 take
        // the plural.
        shown.Append(shown.Equals("1 ") ? singular.c_str() : plural.c_str());
        *text = shown.Duplicate();
    }
    [[nodiscard]] IParamValueToText* Clone() const override { return new CCountToText(*this); }

private:
    Mirren::Core::CCharString singular;
    Mirren::Core::CCharString plural;
};

// The predicate is a plain function that receives the value alone, so the threshold has to be
// built into it: one function per threshold.
template<int Threshold>
bool IsAbove(double value)
{
    return value > Threshold;
}

// Position i holds the predicate for threshold i. AboveThreshold relies on that order, and a
// higher threshold needs its entry here.
constexpr BypassPredicate kAbove[] = {&IsAbove<0>, &IsAbove<1>, &IsAbove<2>, &IsAbove<3>,
                                      &IsAbove<4>, &IsAbove<5>, &IsAbove<6>, &IsAbove<7>};

} // namespace

using namespace Mirren::DataModel::Objects;
using namespace Mirren::Audio::DSP;

// The text table starts at minimum: for Scope, 1 to 2 with "Local Machine;Network", 1 reads "Local
// Machine" and 2 reads "Network".
CParamInfo MakeEnumParam(const std::string& name, ParamType type, double minimum, double maximum,
                         double defaultValue, const char* texts, const IMetadata* metadata)
{
    return CParamInfo(type, minimum, maximum, defaultValue, name.c_str(), nullptr, nullptr,
                      new CEnumToText(texts, static_cast<int32_t>(minimum), false), nullptr,
                      metadata);
}

CParamInfo MakeFormattedParam(const std::string& name, ParamType type, double minimum,
                              double maximum, double defaultValue, const char* format,
                              const char* unit, const IMetadata* metadata)
{
    return CParamInfo(type, minimum, maximum, defaultValue, name.c_str(), unit, nullptr,
                      new CParamValueToText(format, false, "{value}"), nullptr, metadata);
}

CParamInfo MakeCountParam(const std::string& name, double minimum, double maximum,
                          double defaultValue, const char* singular, const char* plural,
                          const IMetadata* metadata)
{
    return CParamInfo(kParamTypeInteger, minimum, maximum, defaultValue, name.c_str(), nullptr,
                      nullptr, new CCountToText(singular, plural), nullptr, metadata);
}

// A two-text enumeration from 0 to 1: with "Off;Armed", 0 reads "Off" and 1 reads "Armed".
CParamInfo MakeBoolean(const std::string& name, double defaultValue, const IMetadata* metadata,
                       const char* texts)
{
    return MakeEnumParam(name, kParamTypeBoolean, 0.0, 1.0, defaultValue, texts, metadata);
}

CParamInfo MakeReserved(const std::string& name)
{
    // It keeps its place in the stored forms; nothing reads it, so no one is to edit or automate
    // it.
    CMTSharedMetadata metadata;
    metadata.SetReadOnly();
    return CParamInfo(kParamTypeReal, 0.0, 1.0, 0.0, name.c_str(), nullptr, nullptr, nullptr,
                      nullptr, &metadata);
}

// Works on a copy, so one description can serve many parameters, as build.trim does.
CParamInfo Renamed(const IConstParamInfo& description, const std::string& name,
                   const IMetadata* metadata)
{
    CParamInfo copy(description);
    copy.SetName(name.c_str());
    // With null metadata the copy keeps what the description brought along.
    if (metadata != nullptr)
        copy.SetMetadata(metadata);
    return copy;
}

CParamInfo MakePort(const std::string& name, int32_t bus, const IMetadata* metadata)
{
    // Bus 3 gives 8000 + 10 * 3 = 8030. A bus's send and receive ports both come from here and so
    // start with the same number.
    return MakeFormattedParam(name, kParamTypeInteger, 0.0, kMaxPort, kFirstPort + kPortStep * bus,
                              "%.0f", nullptr, metadata);
}

// threshold indexes the table unchecked, so the caller has to keep it within 0 to 7.
BypassPredicate AboveThreshold(int32_t threshold)
{
    return kAbove[threshold];
}

// The trailing space lets callers append a name directly: "IN1 " and "Trim" make "IN1 Trim".
std::string StripPrefix(int32_t strip)
{
    return "IN" + std::to_string(strip) + " ";
}

std::string BusPrefix(int32_t bus)
{
    return "B" + std::to_string(bus) + " ";
}

std::unique_ptr<CFilterChain> MakeChain(int32_t reserved, int32_t inputs, int32_t outputs)
{
    auto chain = std::make_unique<CFilterChain>(reserved);
    chain->ReserveMappings(reserved);
    chain->SetProcessInfo(CProcessInfo(inputs, outputs));
    return chain;
}

// The policy goes to the filter added last, so the two calls must stay together.
void AddHardWired(CAggregateFilter& chain, IFilter* filter)
{
    (void)chain.AddFilter(filter, true);
    chain.SetLastFilterInitConfig(&CHardWiredInitConfig::GetInstance());
}

void AddMeter(CAggregateFilter& chain, int32_t channels)
{
    Filters::CPeakMeter::Config config;
    config.channelCount = channels;
    config.minLevel = -60.0;
    config.maxLevel = 0.0;
    config.maxPeakLevel = 0.0;
    config.useSecondOutputGroup = true;
    config.connectedOnly = true;
    AddHardWired(chain, new Filters::CPeakMeter(config));
    // The meter has four read-outs per channel and the first two are mapped: for 2 channels, 0, 1,
    // 4 and 5.
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        (void)chain.AddLastFilterSecondOutputParamMapping(4 * channel, nullptr);
        (void)chain.AddLastFilterSecondOutputParamMapping(4 * channel + 1, nullptr);
    }
}

void AddPan(CAggregateFilter& chain, const std::string& prefix, const IMetadata* metadata)
{
    AddHardWired(chain, new Filters::CSimplePan());
    (void)chain.AddLastFilterParamsMappings(prefix.c_str(), nullptr, metadata);
}

void AddFader(CAggregateFilter& chain, int32_t channels, const std::string& prefix,
              const IMetadata* metadata)
{
    Filters::CFaderGain::Create fader;
    fader.channelsCount = channels;
    AddHardWired(chain, new Filters::CFaderGain(fader));
    (void)chain.AddLastFilterParamsMappings(prefix.c_str(), nullptr, metadata);
}

int32_t AddMute(CAggregateFilter& chain, int32_t channels, const std::string& name,
                const IMetadata* metadata)
{
    AddHardWired(chain, new Filters::CMuteFilter(channels));
    // The switch is the chain's bypass parameter for this filter, not an input of the filter
    // itself, so it is added here instead of being mapped.
    const int32_t param = chain.AddLastFilterBypassParam(name.c_str(), false, metadata);
    (void)chain.SetLastFilterIdleWhileBypassed();
    return param;
}

} // namespace PluginsFilters::NetMixerBuild
