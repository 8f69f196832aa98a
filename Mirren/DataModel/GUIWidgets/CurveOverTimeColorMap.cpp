// The curve-over-time colour map's ring of sampled columns, its time base and drawing in two
// parts, and the widget that drives it from a timer.
#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/DrawTypes.h"
#include "Mirren/Graphics/SurfaceHelpers.h"
#include "Mirren/System/TimerProvider.h"
#include "Platform/Backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Mirren::DataModel::GUIWidgets
{

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(
    Controls::ICurveViewer& viewer, const System::IPerformanceCounter& clock)
    : viewer(viewer), watch(clock)
{
    // Size and zoom both feed GetXExtraPixels and GetYExtraPixels, so one command serves both
    // events.
    GetSizeEvents().AddListener(extraPixelsCommand);
    viewer.GetZoomChangedEvent().AddListener(extraPixelsCommand);
    viewer.GetChangedEvent().AddListener(changeCommand);
    Reset();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer()
{
    // The commands are members of the drawer, so they must leave the events before they are
    // destroyed; the viewer has to be alive here.
    viewer.GetChangedEvent().RemoveListener(changeCommand);
    viewer.GetZoomChangedEvent().RemoveListener(extraPixelsCommand);
    GetSizeEvents().RemoveListener(extraPixelsCommand);
}

bool CGUICurveOverTimeColorMapDrawer::SetOpacity(double alpha)
{
    opacity = alpha;
    return true;
}

void CGUICurveOverTimeColorMapDrawer::SetVertical(int vertical)
{
    if (vertical == isVertical)
        return;
    isVertical = vertical;
    // The ring still has the layout of the old orientation. Reset zeroes it and sets writeHead to
    // -1, so the next FitToSize rescales only blank pixels and carries no head over from the other
    // axis.
    Reset();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(int duration)
{
    if (duration == durationMs)
        return;
    durationMs = duration;
    Reset();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool isPaused)
{
    if (isPaused != isRunning)
        return;
    isRunning = !isPaused;
    // Nothing stops the watch during a pause. Without this restart the whole paused time would
    // count as due on the next tick and be written as columns.
    if (!isPaused)
        Reset();
}

// A writeHead of -1 marks an empty ring: Draw shows nothing and WriteSamples begins at column 0.
// accountedMs counts from the same moment as the watch, so the two are restarted together.
void CGUICurveOverTimeColorMapDrawer::Reset()
{
    watch.Start();
    ClearRing();
    std::fill(history.begin(), history.end(), std::pair<double, double>{0.0, 0.0});
    toggle = 0;
    accountedMs = 0.0;
    writeHead = -1;
}

void CGUICurveOverTimeColorMapDrawer::ClearRing()
{
    const Core::C2DSize size = ring.GetSize();
    if (void* const bits = ring.GetBits(); bits != nullptr && size.width > 0 && size.height > 0)
        std::memset(bits, 0, static_cast<std::size_t>(size.width) * size.height * 4);
}

double CGUICurveOverTimeColorMapDrawer::GetXExtraPixels() const
{
    return (viewer.GetInputAxisConfig().GetZoom() - 1.0) * GetSize().width;
}

double CGUICurveOverTimeColorMapDrawer::GetYExtraPixels() const
{
    return (viewer.GetValueAxisConfig().GetZoom() - 1.0) * GetSize().height;
}

void CGUICurveOverTimeColorMapDrawer::Tick()
{
    if (!isRunning)
        return;
    FitToSize();
    // These conditions guard the arithmetic of WriteSamples, which divides by timeSamples,
    // durationMs and axisSamples - 1.
    if (timeSamples <= 1 || axisSamples <= 1 || durationMs <= 0)
        return;
    WriteSamples();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::FitToSize()
{
    const Core::C2DSize size = GetSize();
    const int timePixels = isVertical != 0 ? size.height : size.width;
    const int axisPixels = isVertical != 0 ? size.width : size.height;
    const int newTime = static_cast<int>(static_cast<float>(timePixels) * GetSampleRate());
    int newAxis = static_cast<int>(static_cast<float>(axisPixels) * GetSampleRate());
    int bitmapAxis = newAxis;
    const Controls::IParamViewerConfig& input = viewer.GetInputAxisConfig();
    // A count of -1 leaves the sampling by pixel. Otherwise there is one sample per visible
    // position, rounded to a whole number, while the bitmap takes the effective count; SetPixel
    // drops samples that fall outside the bitmap.
    if (const double count = input.GetVisiblePositionsCount(); count != -1.0)
    {
        newAxis = static_cast<int>(count + 0.5);
        bitmapAxis = input.GetEffectivePositionsCount();
    }
    const Core::C2DSize bitmapSize =
        isVertical != 0 ? Core::C2DSize{bitmapAxis, newTime} : Core::C2DSize{newTime, bitmapAxis};
    if (ring.GetSize() != bitmapSize)
        RescaleRing(bitmapSize, newTime);
    // The history follows the axis samples whenever their count changes, so that a sample is
    // never stored past its end.
    if (static_cast<int>(history.size()) != std::max(newAxis, 0))
        ResampleHistory(std::max(newAxis, 0));
    timeSamples = newTime;
    axisSamples = newAxis;
}

void CGUICurveOverTimeColorMapDrawer::RescaleRing(Core::C2DSize size, int newTimeLength)
{
    const Core::C2DSize old = ring.GetSize();
    const int oldTimeLength = isVertical != 0 ? old.height : old.width;
    const auto* const oldBits = static_cast<const std::uint32_t*>(ring.GetBits());
    const bool hasOld = oldBits != nullptr && old.width > 0 && old.height > 0;
    // The pixels are copied out before Resize, since the loop below reads the old picture while it
    // writes the new one into the same bitmap.
    if (hasOld)
        rescaleScratch.assign(oldBits, oldBits + static_cast<std::size_t>(old.width) * old.height);
    ring.Resize(size);
    ClearRing();
    auto* const bits = static_cast<std::uint32_t*>(ring.GetBits());
    if (hasOld && bits != nullptr && size.width > 0 && size.height > 0)
    {
        // Bilinear, sample centres mapped onto each other, the edges extended.
        const double xScale = static_cast<double>(old.width) / size.width;
        const double yScale = static_cast<double>(old.height) / size.height;
        for (int y = 0; y < size.height; ++y)
        {
            const double sy = std::clamp((y + 0.5) * yScale - 0.5, 0.0, old.height - 1.0);
            const int y0 = static_cast<int>(sy);
            const int y1 = std::min(y0 + 1, old.height - 1);
            const double fy = sy - y0;
            for (int x = 0; x < size.width; ++x)
            {
                // Going from 2 columns to 4, xScale is 0.5 and x = 0 to 3 give -0.25, 0.25, 0.75
                // and 1.25; the clamp turns the outer two into 0 and 1, which repeats the edge
                // pixels.
                const double sx = std::clamp((x + 0.5) * xScale - 0.5, 0.0, old.width - 1.0);
                const int x0 = static_cast<int>(sx);
                const int x1 = std::min(x0 + 1, old.width - 1);
                const double fx = sx - x0;
                std::uint32_t word = 0;
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const auto channel = [&](int px, int py)
                    {
                        const std::uint32_t source =
                            rescaleScratch[static_cast<std::size_t>(py) * old.width + px];
                        return static_cast<double>((source >> shift) & 0xFFu);
                    };
                    const double top = channel(x0, y0) + (channel(x1, y0) - channel(x0, y0)) * fx;
                    const double bottom =
                        channel(x0, y1) + (channel(x1, y1) - channel(x0, y1)) * fx;
                    const double value = std::clamp(top + (bottom - top) * fy + 0.5, 0.0, 255.0);
                    word |= static_cast<std::uint32_t>(value) << shift;
                }
                bits[static_cast<std::size_t>(y) * size.width + x] = word;
            }
        }
    }
    // The head moves in proportion: 50 of 100 columns becomes 100 of 200. A new length of 0 drops
    // it to -1.
    if (oldTimeLength > 0 && writeHead >= 0)
        writeHead = newTimeLength > 0
                        ? std::min(writeHead * newTimeLength / oldTimeLength, newTimeLength - 1)
                        : -1;
}

// Stretches the latest curve samples to the new count so that the next tick can blend from them.
// Only the half of each pair that toggle marks as newest is filled; WriteSamples overwrites the
// other before reading it.
void CGUICurveOverTimeColorMapDrawer::ResampleHistory(int count)
{
    if (history.empty())
    {
        history.resize(static_cast<std::size_t>(count));
        Reset();
        return;
    }
    const std::vector<std::pair<double, double>> old = history;
    const int oldCount = static_cast<int>(old.size());
    history.assign(static_cast<std::size_t>(count), {0.0, 0.0});
    const auto newest = [this](std::pair<double, double>& pair) -> double&
    { return toggle == 0 ? pair.first : pair.second; };
    for (int i = 0; i < count; ++i)
    {
        // From 2 samples to 4, t is 0, 0.5, 1 and 1.5; for the last one both indices are held at
        // 1, so the end value is repeated.
        const double t = static_cast<double>(i) * oldCount / count;
        const int from = std::min(static_cast<int>(t), oldCount - 1);
        const int to = std::min(from + 1, oldCount - 1);
        const double a = toggle == 0 ? old[from].first : old[from].second;
        const double b = toggle == 0 ? old[to].first : old[to].second;
        newest(history[static_cast<std::size_t>(i)]) = a + (b - a) * (t - from);
    }
}

double CGUICurveOverTimeColorMapDrawer::GetElapsedMs() const
{
    return static_cast<double>(watch.GetElapsedCounts()) * 1000.0 /
           static_cast<double>(watch.GetFrequency());
}

void CGUICurveOverTimeColorMapDrawer::SetPixel(int time, int axisSample, std::uint32_t word)
{
    const Core::C2DSize size = ring.GetSize();
    auto* const bits = static_cast<std::uint32_t*>(ring.GetBits());
    const int x = isVertical != 0 ? axisSample : time;
    // Horizontally the rows are flipped: axis sample 0 lands on row axisSamples - 1 and the last
    // sample on row 0.
    const int y = isVertical != 0 ? time : axisSamples - 1 - axisSample;
    if (bits == nullptr || x < 0 || y < 0 || x >= size.width || y >= size.height)
        return;
    bits[static_cast<std::size_t>(y) * size.width + x] = word;
}

// Turns the time since the last tick into whole columns. The curve is sampled once, for the newest
// column, and the columns in between are blended from the previous samples to these.
void CGUICurveOverTimeColorMapDrawer::WriteSamples()
{
    if (writeHead < 0)
        writeHead = 0;
    const int oldHead = writeHead;
    const int length = timeSamples;
    const double elapsed = GetElapsedMs();
    // With 5000 ms over 500 columns a column lasts 10 ms, so 54 ms not yet accounted for give 5
    // columns.
    const int added = static_cast<int>((elapsed - accountedMs) / durationMs * length + 0.5);
    const int end = oldHead + added;
    // Only the time of whole columns is booked: 50 of those 54 ms. The remaining 4 count towards
    // the next tick, so rounding does not add up to drift.
    accountedMs += static_cast<double>(added) * durationMs / length;
    if (added <= 0)
        return;
    const int newest = end % length;
    // The samples written last become the earlier ones, and the other half is overwritten below.
    // This waits until a column is due, as a flip without new samples would present stale values
    // as the newest.
    toggle ^= 1;
    const double step = 1.0 / (axisSamples - 1);
    double position = 0.0;
    for (int i = 0; i < axisSamples; ++i)
    {
        const double z = viewer.GetCurvePosition(position, true);
        auto& pair = history[static_cast<std::size_t>(i)];
        (toggle == 0 ? pair.first : pair.second) = z;
        SetPixel(newest, i, ToSampleWord(255, GetColorAt(z)));
        position += step;
    }
    // A stall longer than the whole ring rewrites each column once, with the values its last
    // turn would have left.
    const int first = std::max(oldHead + 1, end - length + 1);
    // With a length of 100, an old head of 10 and 250 columns added, end is 260 and first is 161,
    // so 99 columns are blended besides the newest.
    for (int j = first; j < end; ++j)
    {
        // From head 10 with 4 columns added, columns 11, 12 and 13 take u = 0.25, 0.5 and 0.75;
        // column 14 already holds the new samples.
        const double u = static_cast<double>(j - oldHead) / (end - oldHead);
        const int column = j % length;
        for (int i = 0; i < axisSamples; ++i)
        {
            const auto& pair = history[static_cast<std::size_t>(i)];
            const double now = toggle == 0 ? pair.first : pair.second;
            const double before = toggle == 0 ? pair.second : pair.first;
            SetPixel(column, i, ToSampleWord(255, GetColorAt(before + (now - before) * u)));
        }
    }
    writeHead = newest;
}

// The ring is cut after the write head. Columns 0 to head are the recent part and go to the right
// or bottom edge; those after the head are older and fill the rest, so time reads in order without
// moving pixels.
void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    // Fitting here as well as in Tick lets a paused picture follow a resize.
    FitToSize();
    if (writeHead < 0 || timeSamples <= 0 || axisSamples <= 0)
        return;
    const Core::C2DSize size = GetSize();
    const int head = std::min(writeHead, timeSamples - 1);
    const int older = timeSamples - head - 1;
    surface.SaveState();
    surface.GetSettings().SetAntialias(Graphics::kAntialiasFast);
    if (isVertical != 0)
    {
        const int d =
            static_cast<int>(static_cast<double>(size.height) / timeSamples * (head + 1) + 0.5);
        Graphics::PaintScaledBitmap(surface, ring, {0, 0, axisSamples, head + 1},
                                    {0, size.height - d, size.width, d}, Graphics::kFilterBilinear,
                                    opacity, true);
        if (older > 0)
            Graphics::PaintScaledBitmap(surface, ring, {0, head + 1, axisSamples, older},
                                        {0, 0, size.width, size.height - d},
                                        Graphics::kFilterBilinear, opacity, true);
    }
    else
    {
        // For a width of 400, 200 samples and head 49, d is 100: the newer 50 columns cover x from
        // 300 to 400 and the older 150 the 300 pixels to their left.
        const int d =
            static_cast<int>(static_cast<double>(size.width) / timeSamples * (head + 1) + 0.5);
        Graphics::PaintScaledBitmap(surface, ring, {0, 0, head + 1, axisSamples},
                                    {size.width - d, 0, d, size.height}, Graphics::kFilterBilinear,
                                    opacity, true);
        if (older > 0)
            Graphics::PaintScaledBitmap(surface, ring, {head + 1, 0, older, axisSamples},
                                        {0, 0, size.width - d, size.height},
                                        Graphics::kFilterBilinear, opacity, true);
    }
    surface.RestoreState();
}

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider& timers,
                                                     Controls::ConstCurve* curve)
    : CGUICurveOverTimeColorMap(timers, curve, Platform::GetClock())
{
}

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider& timers,
                                                     Controls::ConstCurve* curve,
                                                     const System::IPerformanceCounter& clock)
    : viewer(curve), drawer(viewer, clock), timers(timers)
{
    SetMouseSensitive(false);
    ConnectGraphics();
    // refreshPeriodMs is still 0 here, so this call passes the equality check and starts the first
    // timer.
    SetRefreshPeriod(50);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap()
{
    // The timer command calls Tick on the drawer, so it has to go while the drawer still exists.
    timers.RemoveTimer(timerCommand, true);
    timerCommand = nullptr;
    DisconnectGraphics();
}

void CGUICurveOverTimeColorMap::SetRefreshPeriod(int periodMs)
{
    if (periodMs == refreshPeriodMs)
        return;
    refreshPeriodMs = periodMs;
    // The old timer goes before its replacement is added, so one timer at a time drives the
    // drawer. On the first call timerCommand is still null.
    timers.RemoveTimer(timerCommand, true);
    timerCommand = new Core::TCommand<CGUICurveOverTimeColorMapDrawer>(
        &drawer, &CGUICurveOverTimeColorMapDrawer::Tick);
    timers.AddTimer(periodMs, timerCommand);
}

} // namespace Mirren::DataModel::GUIWidgets
