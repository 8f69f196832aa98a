// Test doubles for the shared value factories: a listener that counts notifications, a property
// value whose clones and deletions are counted across threads, and a lock that records its depth.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

#include <atomic>
#include <functional>
#include <utility>

namespace Mirren::Audio::Plugin::Testing
{

// Registers on an event for its own lifetime and counts the notifications; onNotify, when set,
// runs at each notification.
class CEventCounter final : public Core::ICommand
{
public:
    explicit CEventCounter(Core::IEventProvider& event, std::function<void()> onNotify = {})
        : event(event), onNotify(std::move(onNotify))
    {
        event.AddListener(*this);
    }
    CEventCounter(const CEventCounter&) = delete;
    CEventCounter& operator=(const CEventCounter&) = delete;
    ~CEventCounter() override { event.RemoveListener(*this); }

    void Execute() override
    {
        ++count;
        if (onNotify)
            onNotify();
    }

    [[nodiscard]] int GetCount() const { return count.load(); }

private:
    Core::IEventProvider& event;
    std::function<void()> onNotify;
    std::atomic<int> count{0};
};

// Shared by a property probe and all its clones, read after they are gone, from any thread.
struct SPropertyCounters
{
    std::atomic<int> clones{0};
    std::atomic<int> deletions{0};
};

// A custom-property value whose content is one number; two probes are equal when their contents
// are. The content is cleared on deletion, so that a read after the end shows as a wrong value
// even without a sanitizer.
class CPropertyProbe final : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{2E7B4D10-6A5C-4F08-8C1D-95B3E6A7C402}";

    CPropertyProbe(SPropertyCounters& counters, int content) : counters(counters), content(content)
    {
    }
    ~CPropertyProbe() override
    {
        content = -1;
        ++counters.deletions;
    }

    [[nodiscard]] const void* GetInterface(const char*) const override { return nullptr; }
    [[nodiscard]] void* GetInterface(const char*) override { return nullptr; }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }

    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        ++counters.clones;
        return new CPropertyProbe(counters, content);
    }
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override
    {
        const auto* const probe = dynamic_cast<const CPropertyProbe*>(&other);
        return probe != nullptr && probe->content == content;
    }

    [[nodiscard]] int GetContent() const { return content; }

private:
    SPropertyCounters& counters;
    int content;
};

// The content of a property value made by CPropertyProbe; -1 for another class.
[[nodiscard]] inline int GetProbeContent(const DataModel::Objects::IDynamicPropertyValue& value)
{
    const auto* const probe = dynamic_cast<const CPropertyProbe*>(&value);
    return probe == nullptr ? -1 : probe->GetContent();
}

// A lock for one thread that only counts: its depth is the number of Lock calls not yet matched
// by Unlock.
class CLockProbe final : public Core::ILock
{
public:
    void Lock() override
    {
        ++depth;
        ++numLocks;
    }
    void Unlock() override { --depth; }

    [[nodiscard]] int GetDepth() const { return depth; }
    [[nodiscard]] int GetNumLocks() const { return numLocks; }

private:
    int depth = 0;
    int numLocks = 0;
};

} // namespace Mirren::Audio::Plugin::Testing
