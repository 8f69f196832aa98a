// The host's side of the first opening: what a host does on its UI thread, in its order, with
// the offline host's module loading, instance, frame and run loop.
#include "bench/PluginsFilters/EditorHostOpening.h"

#include "tools/vst3-host/EditorFrame.h"
#include "tools/vst3-host/EditorRunLoop.h"
#include "tools/vst3-host/PluginInstance.h"
#include "tools/vst3-host/VST3Bundle.h"

#include "pluginterfaces/gui/iplugview.h"

// Under callgrind (--instr-atstart=no) only the opening is counted; elsewhere these do nothing.
#include <valgrind/callgrind.h>

// Last: Xlib's macros (None, Status, ...) must not meet the interfaces' names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace EditorHostOpening
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr const char* kEditorViewName = "editor";
constexpr const char* kEmbedPlatformType = "X11EmbedWindowID";
// Rows of the window read for its picture, spread evenly over its height.
constexpr int kSampledRows = 24;
// How long the loop is served at most for the picture to settle, and for how many passes with
// work in a row it must stay the same to have settled (the editor's refresh timer makes a pass
// every 50 ms).
constexpr auto kLongestServe = std::chrono::seconds(10);
constexpr int kSettledPasses = 4;
// Share of the sampled pixels that must be the settled picture's.
constexpr double kSameShare = 0.98;

// The host's connection tolerates errors about windows the editor destroyed or did not map yet.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

struct CDisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The window's picture, as rows of pixels.
std::vector<std::uint32_t> ReadPicture(Display* display, Window window, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * kSampledRows);
    for (int row = 0; row < kSampledRows; ++row)
    {
        const int y = (row * 2 + 1) * height / (kSampledRows * 2);
        XImage* const image =
            XGetImage(display, window, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
        for (int x = 0; x < width; ++x)
            pixels.push_back(image != nullptr ? static_cast<std::uint32_t>(XGetPixel(image, x, 0))
                                              : 0u);
        if (image != nullptr)
            XDestroyImage(image);
    }
    return pixels;
}

double GetShareSame(const std::vector<std::uint32_t>& one, const std::vector<std::uint32_t>& other)
{
    if (one.size() != other.size() || one.empty())
        return 0.0;
    std::size_t same = 0;
    for (std::size_t index = 0; index < one.size(); ++index)
        same += one[index] == other[index] ? 1 : 0;
    return static_cast<double>(same) / static_cast<double>(one.size());
}

// One pass of the run loop with work: what it had cost when it ended, and the picture then.
struct CPass
{
    BenchSupport::CThreadCost cost;
    Clock::time_point end;
    std::vector<std::uint32_t> picture;
};

// Releases the view (removed first when attached) and lets the host's windows go.
class CHostSide
{
public:
    ~CHostSide()
    {
        if (view != nullptr)
        {
            if (isAttached)
                view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        if (display != nullptr && window != 0)
            XDestroyWindow(display.get(), window);
    }

    std::unique_ptr<Display, CDisplayCloser> display;
    Window window = 0;
    Window embed = 0;
    Steinberg::IPlugView* view = nullptr;
    bool isAttached = false;
};

} // namespace

bool Measure(const std::string& bundlePath, CFigures& figures, std::string& error)
{
    const BenchSupport::CThreadCounters counters;
    const BenchSupport::CThreadCost processStart = counters.Read();
    // What the host holds before the user opens the editor: its connection to the display, the
    // module and the instance.
    Corvex::VST3Host::CEditorRunLoop runLoop;
    CHostSide host;
    host.display.reset(XOpenDisplay(nullptr));
    if (host.display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }
    Display* const display = host.display.get();
    XSetErrorHandler(&IgnoreError);
    Corvex::VST3Host::CVST3Bundle bundle;
    Corvex::VST3Host::CPluginInstance instance;
    Steinberg::TUID classId = {};
    if (!bundle.Load(bundlePath, error) ||
        !Corvex::VST3Host::FindEffectClass(*bundle.GetFactory(), classId) ||
        !instance.Create(*bundle.GetFactory(), classId, error) ||
        instance.GetController() == nullptr)
    {
        if (error.empty())
            error = "the bundle has no effect with an edit controller";
        return false;
    }
    // The host's window follows the editor's own size requests.
    Corvex::VST3Host::CEditorFrame frame(runLoop,
                                         [&host](int width, int height)
                                         {
                                             XResizeWindow(host.display.get(), host.window,
                                                           static_cast<unsigned>(width),
                                                           static_cast<unsigned>(height));
                                             XResizeWindow(host.display.get(), host.embed,
                                                           static_cast<unsigned>(width),
                                                           static_cast<unsigned>(height));
                                             return true;
                                         });
    const BenchSupport::CThreadCost start = counters.Read();
    figures.made = start - processStart;

    const Clock::time_point startTime = Clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    host.view = instance.GetController()->createView(kEditorViewName);
    if (host.view == nullptr || host.view->isPlatformTypeSupported(kEmbedPlatformType) !=
                                    Steinberg::kResultOk)
    {
        CALLGRIND_STOP_INSTRUMENTATION;
        error = "the plug-in has no editor that embeds in X windows";
        return false;
    }
    host.view->setFrame(&frame);
    Steinberg::ViewRect size;
    if (host.view->getSize(&size) != Steinberg::kResultOk || size.getWidth() <= 0 ||
        size.getHeight() <= 0)
        size = Steinberg::ViewRect(0, 0, 1, 1);
    figures.createEditor = counters.Read() - start;

    const int screen = DefaultScreen(display);
    const auto width = static_cast<unsigned>(size.getWidth());
    const auto height = static_cast<unsigned>(size.getHeight());
    host.window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height,
                                      0, BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, host.window);
    host.embed = XCreateSimpleWindow(display, host.window, 0, 0, width, height, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
    // The window exists on the server before the plug-in, on a connection of its own, is given
    // its id.
    XSync(display, False);
    if (host.view->attached(reinterpret_cast<void*>(host.embed), kEmbedPlatformType) !=
        Steinberg::kResultOk)
    {
        CALLGRIND_STOP_INSTRUMENTATION;
        error = "the editor refuses the host's window";
        return false;
    }
    host.isAttached = true;
    if (host.view->getSize(&size) == Steinberg::kResultOk && size.getWidth() > 0 &&
        size.getHeight() > 0)
    {
        XResizeWindow(display, host.window, static_cast<unsigned>(size.getWidth()),
                      static_cast<unsigned>(size.getHeight()));
        XResizeWindow(display, host.embed, static_cast<unsigned>(size.getWidth()),
                      static_cast<unsigned>(size.getHeight()));
        host.view->onSize(&size);
    }
    XMapWindow(display, host.embed);
    XFlush(display);
    figures.attached = counters.Read() - start;
    figures.width = size.getWidth();
    figures.height = size.getHeight();

    // The loop served as the host serves it; each pass with work ends with a reading of the
    // costs, then the picture, whose reading is not the opening's and is taken off.
    std::vector<CPass> passes;
    BenchSupport::CThreadCost readingCost = BenchSupport::CThreadCost::Zero();
    const Clock::time_point giveUp = Clock::now() + kLongestServe;
    int samePasses = 0;
    bool isCounted = true;
    for (;;)
    {
        const Clock::time_point now = Clock::now();
        if (now >= giveUp || samePasses >= kSettledPasses)
            break;
        XFlush(display);
        if (runLoop.RunOnce(20) == 0)
            continue;
        CPass pass;
        pass.cost = counters.Read() - start - readingCost;
        pass.end = Clock::now();
        const BenchSupport::CThreadCost beforeReading = counters.Read();
        pass.picture = ReadPicture(display, host.embed, figures.width, figures.height);
        const bool isPainted = std::any_of(pass.picture.begin(), pass.picture.end(),
                                           [](std::uint32_t pixel) { return pixel != 0; });
        // Callgrind counts up to the first pass that changed the picture from black.
        if (isCounted && isPainted)
        {
            CALLGRIND_STOP_INSTRUMENTATION;
            isCounted = false;
        }
        readingCost += counters.Read() - beforeReading;
        // The host's black until the editor paints is no settled picture.
        samePasses = isPainted && !passes.empty() &&
                             GetShareSame(passes.back().picture, pass.picture) >= 1.0
                         ? samePasses + 1
                         : 0;
        passes.push_back(std::move(pass));
    }
    if (isCounted)
        CALLGRIND_STOP_INSTRUMENTATION;
    if (passes.empty())
    {
        error = "the editor never painted";
        return false;
    }
    const std::vector<std::uint32_t>& settled = passes.back().picture;
    for (std::size_t index = 0; index < passes.size(); ++index)
        if (GetShareSame(passes[index].picture, settled) >= kSameShare)
        {
            figures.firstPaint = passes[index].cost;
            figures.firstPaintWallSeconds =
                std::chrono::duration<double>(passes[index].end - startTime).count();
            figures.passes = static_cast<int>(index) + 1;
            break;
        }
    return true;
}

} // namespace EditorHostOpening
