// A named group of consecutive channels of a configuration (a stereo main input, a side-chain),
// as hosts see it.
#pragma once

#include "Mirren/DataModel/ObjectInfo.h"

namespace Mirren::Audio::DSP
{

class IBusInfo : public virtual DataModel::IObjectInfo
{
public:
    // Index of the bus's first channel among the configuration's inputs (or outputs).
    [[nodiscard]] virtual int GetFirstChannel() const = 0;
    [[nodiscard]] virtual int GetChannelsCount() const = 0;
    virtual void SetFirstChannel(int firstChannel) = 0;
    virtual void SetChannelsCount(int channelsCount) = 0;
    virtual ~IBusInfo() {}
};

// A value object, copied into configurations; not synchronised. Setters notify the changed
// event only when the value changes.
class CBusInfo : public DataModel::CObjectInfo, public virtual IBusInfo
{
public:
    explicit CBusInfo(const char* name = nullptr, int firstChannel = 0, int channelsCount = 0)
        : CObjectInfo(name), firstChannel(firstChannel), channelsCount(channelsCount)
    {
    }
    CBusInfo(const CBusInfo& other) = default;
    // Object part, first channel and channels count; notifies once.
    CBusInfo& operator=(const CBusInfo& other);
    ~CBusInfo() override = default;

    [[nodiscard]] int GetFirstChannel() const override { return firstChannel; }
    [[nodiscard]] int GetChannelsCount() const override { return channelsCount; }
    void SetFirstChannel(int newFirstChannel) override;
    void SetChannelsCount(int newChannelsCount) override;

    // Object part (name, comment, metadata), then first channel and channels count; notifies
    // once.
    void CopyFrom(const IBusInfo& other);
    using CObjectInfo::CopyFrom;

    // Same name, first channel and channels count (comment and metadata are not compared).
    [[nodiscard]] bool IsSameBus(const IBusInfo& other) const;

private:
    int firstChannel = 0;
    int channelsCount = 0;
};

} // namespace Mirren::Audio::DSP
