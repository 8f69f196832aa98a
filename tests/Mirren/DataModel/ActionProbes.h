// Test doubles for actions: a graphic that counts its deletions, and a command that runs a given
// function and counts its deletions.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/2DGraphics.h"

#include <functional>
#include <utility>

namespace Mirren::DataModel::Testing
{

// The counter lives outside the graphic so that it can be read after the deletion. The graphic
// draws nothing and keeps a size only so that it is complete.
class CIconProbe final : public Graphics::I2DGraphics
{
public:
    explicit CIconProbe(int& deletions) : deletions(deletions) {}
    ~CIconProbe() override { ++deletions; }

    void Draw(Graphics::IDrawSurface&) override {}
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return false; }
    bool SetOpacity(double) override { return false; }
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    void SetSize(const Core::C2DSize& newSize) override { size = newSize; }
    [[nodiscard]] Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvents() override
    {
        return redrawEvents;
    }
    [[nodiscard]] bool IsTransparent() override { return true; }
    void ExcludeOpaqueArea(Graphics::IDrawSurface&, const Core::C2DPoint&,
                           const Core::C2DRectangle&) override
    {
    }
    void SetScaleFactor(double) override {}

private:
    int& deletions;
    Core::C2DSize size;
    Core::CEventProvider sizeEvents;
    Core::TArgEventProvider<const Core::C2DRectangle&> redrawEvents;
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
