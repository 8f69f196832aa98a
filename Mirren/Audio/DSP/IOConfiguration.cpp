// Channel layouts. Bus positions are derived from the bus sizes rather than taken from the
// caller, so that a configuration built from a table can never describe overlapping buses.
#include "Mirren/Audio/DSP/IOConfiguration.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

// Builds, copies and compares channel layouts. Both count-taking constructors store the channels
// first, then any explicit buses, and give default buses last, because a default bus is added only
// to a side that has channels and still no bus. Explicit buses get their positions from a running
// sum, whereas Assign copies each bus as it stands, position included. Comparison looks at channel
// counts and buses only, so layouts that differ just in channel descriptions count as equal.
constexpr const char* kDefaultInputBusName = "Input";
constexpr const char* kDefaultOutputBusName = "Output";

// A negative count gives an empty collection. With a null source the elements stay as SetCount
// leaves them, so a caller can ask for a number of channels without describing them.
template<class Collection, class Element>
void CopyElements(Collection& target, int count, const Element* source)
{
    target.SetCount(std::max(count, 0), true);
    if (source == nullptr)
        return;
    for (int index = 0; index < count; ++index)
        target.GetVector()[index] = source[index];
}

// Buses laid out one after the other from channel 0, in list order.
void CopyBusesInSequence(CBusInfos& target, int count, const CBusInfo* source)
{
    CopyElements(target, count, source);
    int firstChannel = 0;
    for (int index = 0; index < target.GetCount(); ++index)
    {
        IBusInfo& bus = target.GetAt(index);
        // Overwrites whatever position the source array held. Buses of 2, 6 and 1 channels start
        // at channels 0, 2 and 8.
        bus.SetFirstChannel(firstChannel);
        firstChannel += bus.GetChannelsCount();
    }
}

void AddDefaultBus(CBusInfos& buses, int channelsCount, const char* name)
{
    if (buses.GetCount() > 0 || channelsCount <= 0)
        return;
    buses.SetCount(1, true);
    buses.GetVector()[0] = CBusInfo(name, 0, channelsCount);
}

template<class Collection>
void AssignCollection(Collection& target, const Collection& source)
{
    const int count = source.GetCount();
    target.SetCount(count, true);
    for (int index = 0; index < count; ++index)
        target.GetVector()[index] = source.GetVector()[index];
}

[[nodiscard]] bool AreBusesEqual(const CBusInfos& first, const CBusInfos& second)
{
    if (first.GetCount() != second.GetCount())
        return false;
    for (int index = 0; index < first.GetCount(); ++index)
    {
        if (!first.GetVector()[index].IsSameBus(second.GetAt(index)))
            return false;
    }
    return true;
}

} // namespace

CIOConfiguration::CIOConfiguration(const IIOConfiguration* other)
{
    // For null the members keep their default state, which has no channels and no buses, and no
    // default bus is added.
    if (other != nullptr)
        Assign(*other);
}

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name,
                                   const CInputInfo* inputsInfo, const COutputInfo* outputsInfo)
    : CObjectInfo(name)
{
    StoreChannels(inputsCount, outputsCount, inputsInfo, outputsInfo);
    AddDefaultBuses();
}

CIOConfiguration::CIOConfiguration(int inputsCount, int outputsCount, const char* name,
                                   const CInputInfo* inputsInfo, const COutputInfo* outputsInfo,
                                   int inputBusesCount, int outputBusesCount,
                                   const CBusInfo* inputBusesInfo,
                                   const CBusInfo* outputBusesInfo)
    : CObjectInfo(name)
{
    StoreChannels(inputsCount, outputsCount, inputsInfo, outputsInfo);
    CopyBusesInSequence(inputBuses, inputBusesCount, inputBusesInfo);
    CopyBusesInSequence(outputBuses, outputBusesCount, outputBusesInfo);
    // Must follow the explicit buses: run earlier, it would give each side with channels a default
    // bus before the caller's list was stored.
    AddDefaultBuses();
}

CIOConfiguration& CIOConfiguration::Assign(const IIOConfiguration& other)
{
    // The cast compares the same base subobject on both sides. On self-assignment the source
    // collections would be the very ones being resized and written.
    if (&other == static_cast<const IIOConfiguration*>(this))
        return *this;
    StoreObjectPart(other);
    AssignCollection(inputs, other.GetInputsInfo());
    AssignCollection(outputs, other.GetOutputsInfo());
    AssignCollection(inputBuses, other.GetInputBusesInfo());
    AssignCollection(outputBuses, other.GetOutputBusesInfo());
    // Comes last, when the description and all four collections already hold the new layout.
    NotifyChanged();
    return *this;
}

void CIOConfiguration::StoreChannels(int inputsCount, int outputsCount,
                                     const CInputInfo* inputsInfo,
                                     const COutputInfo* outputsInfo)
{
    CopyElements(inputs, inputsCount, inputsInfo);
    CopyElements(outputs, outputsCount, outputsInfo);
}

void CIOConfiguration::AddDefaultBuses()
{
    AddDefaultBus(inputBuses, inputs.GetCount(), kDefaultInputBusName);
    AddDefaultBus(outputBuses, outputs.GetCount(), kDefaultOutputBusName);
}

bool AreIOConfigurationsEqual(const IIOConfiguration& first, const IIOConfiguration& second)
{
    // A side without buses is not treated as having one implied bus here: two channels with no bus
    // differ from two channels with a single two-channel bus.
    return first.GetInputsInfo().GetCount() == second.GetInputsInfo().GetCount() &&
           first.GetOutputsInfo().GetCount() == second.GetOutputsInfo().GetCount() &&
           AreBusesEqual(first.GetInputBusesInfo(), second.GetInputBusesInfo()) &&
           AreBusesEqual(first.GetOutputBusesInfo(), second.GetOutputBusesInfo());
}

} // namespace Mirren::Audio::DSP
