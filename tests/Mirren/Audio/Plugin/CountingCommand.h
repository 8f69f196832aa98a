// A listener that counts how often it ran, for tests of change events.
#pragma once

#include "Mirren/Core/Command.h"

#include <atomic>

namespace Mirren::Audio::Plugin::Testing
{

class CCountingCommand : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    [[nodiscard]] int Take() { return count.exchange(0); }

private:
    std::atomic<int> count{0};
};

} // namespace Mirren::Audio::Plugin::Testing
