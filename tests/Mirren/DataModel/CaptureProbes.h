// Test doubles for model values, shared by the model and plug-in tests: an event counter, a log
// of capture and value events, a counted property value, a counting lock, and the reading of a
// text handed out.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Testing
{

// Registers on an event for its own lifetime and counts the notifications, from any thread;
// onNotify, when set, runs at each notification (to read the notifier's state at that moment).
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

// The capture and value events of a model value in the order they fired, within the log's scope:
// "begin", "value" and "end".
class CEventLog
{
public:
    CEventLog(Core::IConstCapture& capture, Core::IValueChangedEventProvider& value)
        : begin(capture.GetBeginCaptureEvent(), [this] { entries.push_back("begin"); }),
          changed(value.GetValueChangedEvent(), [this] { entries.push_back("value"); }),
          end(capture.GetEndCaptureEvent(), [this] { entries.push_back("end"); })
    {
    }

    // What fired since the last call.
    [[nodiscard]] std::vector<std::string> Take() { return std::exchange(entries, {}); }

private:
    std::vector<std::string> entries;
    CEventCounter begin;
    CEventCounter changed;
    CEventCounter end;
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
class CPropertyProbe final : public virtual Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* kClassId = "{6B0F3C52-0D52-4C1B-9E7A-3C1F0A6E2B11}";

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
[[nodiscard]] inline int GetProbeContent(const Objects::IDynamicPropertyValue& value)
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

// A text handed out with new[] (a value's text form), taken over and released; "(null)" for
// null.
[[nodiscard]] inline std::string TakeText(const char* text)
{
    const std::unique_ptr<const char[]> owned(text);
    return owned == nullptr ? std::string("(null)") : std::string(owned.get());
}

} // namespace Mirren::DataModel::Testing
