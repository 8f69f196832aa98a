// The curve-over-time colour map: a scrolling history of a model curve, like a spectrogram. Every
// tick samples the curve across its input axis and writes the colours of the samples as the
// newest column (row when vertical) of a ring bitmap whose other axis is time.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/GUIWidgets/ColorMapSettings.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/System/PreciseCPUWatch.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Mirren::System
{
class ITimerProvider;
} // namespace Mirren::System

namespace Mirren::DataModel::GUIWidgets
{

// The newest column is shown at the right edge (the bottom row when vertical) and the drawer's
// length covers the duration. Time is read from the counter given, which must outlive the drawer,
// as must the viewer. GUI thread only.
class CGUICurveOverTimeColorMapDrawer final : public Graphics::C2DGraphicsBase,
                                              public CColorMapSettings
{
public:
    CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer,
                                    const System::IPerformanceCounter& clock);
    CGUICurveOverTimeColorMapDrawer(const CGUICurveOverTimeColorMapDrawer&) = delete;
    CGUICurveOverTimeColorMapDrawer& operator=(const CGUICurveOverTimeColorMapDrawer&) = delete;
    ~CGUICurveOverTimeColorMapDrawer() override;

    // The ring in two parts, newest at the edge; nothing before the first column was written.
    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // Used from the next drawing on; no redraw is asked.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return false; }

    // Each clears the history and redraws when the value changes. Non-zero: time runs from top
    // to bottom, axis position 0 at the left.
    void SetVertical(int isVertical);
    [[nodiscard]] int GetVertical() const { return isVertical; }
    void SetDuration(int durationMs);
    [[nodiscard]] int GetDuration() const { return durationMs; }

    // Pausing freezes the picture; resuming clears it and starts over from now.
    void SetPaused(bool isPaused);
    [[nodiscard]] bool IsPaused() const { return !isRunning; }

    // Restarts the time base and empties the history.
    void Reset();
    // One refresh: fits the grid to the size, writes the columns due since the last tick and asks
    // for a redraw. Nothing while paused.
    void Tick();
    // Fits the ring and the history to the size, sample rate and input axis, rescaling the
    // picture when the grid changed.
    void FitToSize();

    // How far a zoomed input (value) axis reaches beyond the drawer's width (height), whatever
    // the orientation.
    [[nodiscard]] double GetXExtraPixels() const;
    [[nodiscard]] double GetYExtraPixels() const;
    // Fires on a resize and on a zoom change of the viewer.
    [[nodiscard]] Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }

    // The history image: time along x (along y when vertical), alpha in the top byte over red,
    // green and blue, not premultiplied; never-written pixels are 0.
    [[nodiscard]] const Graphics::CDIBBitmap& GetRing() const { return ring; }
    // The newest column (row when vertical) of the ring, -1 before the first one.
    [[nodiscard]] int GetWriteHead() const { return writeHead; }
    // Time samples, axis samples.
    [[nodiscard]] std::pair<int, int> GetGrid() const { return {timeSamples, axisSamples}; }

private:
    void OnExtraPixelsChanged() { extraPixelsChanged.Notify(); }
    void OnViewerChanged() {}
    void WriteSamples();
    void RescaleRing(Core::C2DSize size, int newTimeLength);
    void ResampleHistory(int count);
    void ClearRing();
    [[nodiscard]] double GetElapsedMs() const;
    void SetPixel(int time, int axisSample, std::uint32_t word);

    Controls::ICurveViewer& viewer;
    Core::CEventProvider extraPixelsChanged;
    double opacity = 1.0;
    Core::TCommand<CGUICurveOverTimeColorMapDrawer> extraPixelsCommand{
        this, &CGUICurveOverTimeColorMapDrawer::OnExtraPixelsChanged};
    Core::TCommand<CGUICurveOverTimeColorMapDrawer> changeCommand{
        this, &CGUICurveOverTimeColorMapDrawer::OnViewerChanged};
    std::int32_t isVertical = 0;
    std::int32_t durationMs = 5000;
    bool isRunning = true;
    System::CPreciseCPUWatch watch;
    double accountedMs = 0.0;
    std::int32_t writeHead = -1;
    Graphics::CDIBBitmap ring{Core::C2DSize{0, 0}};
    std::int32_t timeSamples = 0;
    std::int32_t axisSamples = 0;
    std::int32_t toggle = 0;
    std::vector<std::pair<double, double>> history;
    std::vector<std::uint32_t> rescaleScratch;
};

// The widget over a curve viewer of its own, refreshed by a timer of the provider (every 50 ms);
// takes no mouse input. The provider must outlive the widget.
class CGUICurveOverTimeColorMap final : public GUI::CLightWidget
{
public:
    // The clock defaults to the window system's, the one its timers run on.
    explicit CGUICurveOverTimeColorMap(System::ITimerProvider& timers,
                                       Controls::ConstCurve* curve = nullptr);
    CGUICurveOverTimeColorMap(System::ITimerProvider& timers, Controls::ConstCurve* curve,
                              const System::IPerformanceCounter& clock);
    ~CGUICurveOverTimeColorMap() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }

    // A new timer with the period when it differs from the current one.
    void SetRefreshPeriod(int periodMs);
    [[nodiscard]] int GetRefreshPeriod() const { return refreshPeriodMs; }

    [[nodiscard]] Controls::CCurveViewer& GetViewer() { return viewer; }
    [[nodiscard]] CGUICurveOverTimeColorMapDrawer& GetDrawer() { return drawer; }

private:
    Controls::CCurveViewer viewer;
    CGUICurveOverTimeColorMapDrawer drawer;
    System::ITimerProvider& timers;
    Core::ICommand* timerCommand = nullptr;
    int refreshPeriodMs = 0;
};

} // namespace Mirren::DataModel::GUIWidgets
