// A command that appends its line to a log each time it runs, so that a test can read the order in
// which events reached their listeners.
#pragma once

#include "Mirren/Core/Command.h"

#include <string>
#include <utility>
#include <vector>

namespace Corvex::Testing
{

class CLogLineCommand final : public Mirren::Core::ICommand
{
public:
    // The log must outlive the command.
    CLogLineCommand(std::vector<std::string>& log, std::string line)
        : log(log), line(std::move(line))
    {
    }
    void Execute() override { log.push_back(line); }

private:
    std::vector<std::string>& log;
    std::string line;
};

} // namespace Corvex::Testing
