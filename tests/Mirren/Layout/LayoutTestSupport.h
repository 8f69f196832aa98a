// A leaf cell that reports what its parent did to it, and helpers that build small trees.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Layout/GroupLayoutCell.h"
#include "Mirren/Layout/LayoutCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mirren::Layout::Testing
{

// A leaf with a preferred size that it takes back whenever its size is brought up to date, and
// that counts and records its layouts.
class CProbeCell : public CLayoutCell
{
public:
    explicit CProbeCell(const Core::C2DSize& preferred, bool* destroyed = nullptr)
        : preferred(preferred), destroyed(destroyed)
    {
    }
    ~CProbeCell() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

    void Clear() override {}
    void UpdateSize() override
    {
        if (!sizeDirty.IsDirty())
            return;
        SetSize(preferred);
        sizeDirty.ClearDirty();
    }
    void Layout(const Geometry::XYCoordinates& origin, const Core::C2DPoint& position) override
    {
        ++layouts;
        lastOrigin = origin;
        SetPosition(position, true);
    }

    Core::C2DSize preferred;
    bool* destroyed;
    int layouts = 0;
    Geometry::XYCoordinates lastOrigin{-1.0, -1.0};
};

class CCountingCommand : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

// A group of a fixed default size (both automatic sizes off) without margins or spacing.
inline std::unique_ptr<CGroupLayoutCell> MakeFixedGroup(const Core::C2DSize& size,
                                                        ELayoutType type)
{
    auto group = std::make_unique<CGroupLayoutCell>(size, 0, 0, 0, type);
    group->SetAutoSize(false);
    return group;
}

// Adds a probe owned by the group and returns it.
inline CProbeCell* AddProbe(IGroupLayoutCell& group, const Core::C2DSize& preferred,
                            const CLayoutOptions& options = CLayoutOptions())
{
    auto* probe = new CProbeCell(preferred);
    group.AddCell(probe, options, 1);
    return probe;
}

// The positions of the cells, in their order.
inline std::vector<Core::C2DPoint> PositionsOf(const std::vector<CProbeCell*>& cells)
{
    std::vector<Core::C2DPoint> positions;
    for (const CProbeCell* cell : cells)
        positions.push_back(cell->GetPosition());
    return positions;
}

// Lays a root out for the first time, as the skin builder does.
inline void StartLayout(ILayoutCell& root)
{
    root.SetAutoLayout(true, true);
}

} // namespace Mirren::Layout::Testing
