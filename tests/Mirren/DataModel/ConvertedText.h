// Test support for the parameter text converters: the text of a value as a std::string, and a
// listener that counts the notifications of a change event.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::Objects
{

// The converter's text for value; the array it hands out is released here.
inline std::string ConvertedText(const IParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, &text);
    EXPECT_NE(text, nullptr);
    if (text == nullptr)
        return {};
    const std::unique_ptr<char[]> owned(text);
    return std::string(owned.get());
}

// Counts the notifications of the event it listens to while it is alive.
class CNotificationCounter
{
public:
    explicit CNotificationCounter(Core::IEventProvider& event) : event(event)
    {
        event.AddListener(command);
    }
    ~CNotificationCounter() { event.RemoveListener(command); }
    CNotificationCounter(const CNotificationCounter&) = delete;
    CNotificationCounter& operator=(const CNotificationCounter&) = delete;

    [[nodiscard]] int GetCount() const noexcept { return count; }

private:
    void Count() { ++count; }

    Core::IEventProvider& event;
    Core::TCommand<CNotificationCounter> command{this, &CNotificationCounter::Count};
    int count = 0;
};

} // namespace Mirren::DataModel::Objects
