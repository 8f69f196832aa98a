// Test doubles for actions: a graphic that counts its deletions, and a command that runs a given
// function and counts its deletions.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Graphics/2DGraphics.h"

#include <functional>
#include <utility>

namespace Mirren::DataModel::Testing
{

// The counter lives outside the graphic so that it can be read after the deletion.
class CIconProbe final : public Graphics::I2DGraphics
{
public:
    explicit CIconProbe(int& deletions) : deletions(deletions) {}
    ~CIconProbe() override { ++deletions; }

private:
    int& deletions;
};

class CCommandProbe final : public Core::ICommand
{
public:
    CCommandProbe(int& deletions, std::function<void()> run = {})
        : deletions(deletions), run(std::move(run))
    {
    }
    ~CCommandProbe() override { ++deletions; }

    void Execute() override
    {
        ++runs;
        if (run)
            run();
    }
    [[nodiscard]] int GetRuns() const { return runs; }

private:
    int& deletions;
    std::function<void()> run;
    int runs = 0;
};

} // namespace Mirren::DataModel::Testing
