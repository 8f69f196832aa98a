// Bus descriptions: the object part and the two channel numbers are copied together and
// announced once, so a listener never sees a bus with a new name and old channels.
#include "Mirren/Audio/DSP/BusInfo.h"

#include <cstring>

namespace Mirren::Audio::DSP
{

CBusInfo& CBusInfo::operator=(const CBusInfo& other)
{
    CopyFrom(static_cast<const IBusInfo&>(other));
    return *this;
}

void CBusInfo::SetFirstChannel(int newFirstChannel)
{
    if (newFirstChannel == firstChannel)
        return;
    firstChannel = newFirstChannel;
    NotifyChanged();
}

void CBusInfo::SetChannelsCount(int newChannelsCount)
{
    if (newChannelsCount == channelsCount)
        return;
    channelsCount = newChannelsCount;
    NotifyChanged();
}

void CBusInfo::CopyFrom(const IBusInfo& other)
{
    if (&other == static_cast<const IBusInfo*>(this))
        return;
    StoreObjectPart(other);
    firstChannel = other.GetFirstChannel();
    channelsCount = other.GetChannelsCount();
    NotifyChanged();
}

bool CBusInfo::IsSameBus(const IBusInfo& other) const
{
    return firstChannel == other.GetFirstChannel() &&
           channelsCount == other.GetChannelsCount() &&
           std::strcmp(GetName(), other.GetName()) == 0;
}

} // namespace Mirren::Audio::DSP
