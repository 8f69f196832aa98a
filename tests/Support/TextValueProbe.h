// A writable text value with a gesture that records each write and each begin and end, for tests
// of widgets bound to text values. Single thread.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureValue.h"

#include <string>
#include <vector>

namespace Corvex::Testing
{

class CTextValueProbe final : public Mirren::DataModel::TICaptureValue<const char*>
{
public:
    explicit CTextValueProbe(const char* initial = "") : text(initial) {}

    [[nodiscard]] const char* GetValue() const override { return text.c_str(); }
    // Recorded as "write <text>"; the value then announces its change.
    void SetValue(const char* newText) override
    {
        text = newText != nullptr ? newText : "";
        log.push_back("write " + text);
        changed.Notify();
    }
    // Changes the text as another writer would: announced, not recorded.
    void SetFromElsewhere(const char* newText)
    {
        text = newText;
        changed.Notify();
    }
    [[nodiscard]] Mirren::Core::IEventProvider& GetValueChangedEvent() override { return changed; }
    void BeginCapture() override
    {
        isCaptured = true;
        log.emplace_back("begin");
    }
    void EndCapture() override
    {
        isCaptured = false;
        log.emplace_back("end");
    }
    [[nodiscard]] Mirren::Core::IEventProvider& GetBeginCaptureEvent() override { return began; }
    [[nodiscard]] Mirren::Core::IEventProvider& GetEndCaptureEvent() override { return ended; }
    [[nodiscard]] bool IsCaptured() const override { return isCaptured; }

    // What happened since the last call, in order.
    [[nodiscard]] std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

private:
    std::string text;
    std::vector<std::string> log;
    Mirren::Core::CEventProvider changed;
    Mirren::Core::CEventProvider began;
    Mirren::Core::CEventProvider ended;
    bool isCaptured = false;
};

} // namespace Corvex::Testing
