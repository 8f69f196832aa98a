// The editor command: an X window, a frame and a run loop of the host's, the view attached and
// served until the time is up or the window closed, opened again as often as asked, while a
// thread of the host's plays a file through the instance when asked.
#include "tools/vst3-host/EditorSession.h"

#include "tools/vst3-host/AudioFiles.h"
#include "tools/vst3-host/EditorFrame.h"
#include "tools/vst3-host/EditorPlayer.h"
#include "tools/vst3-host/EditorRunLoop.h"
#include "tools/vst3-host/HostedInstance.h"
#include "tools/vst3-host/PluginInstance.h"
#include "tools/vst3-host/ProcessFootprint.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

// Last: Xlib's macros (None, Status, ...) must not meet the interfaces' names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace Corvex::VST3Host
{

namespace
{
constexpr const char* kEditorViewName = "editor";
constexpr const char* kEmbedPlatformType = "X11EmbedWindowID";
// The longest single wait of the loop, so that the time limit is kept.
constexpr int kLongestWaitMs = 100;
// A host plays with its main buses: one stereo output bus.
constexpr Steinberg::int32 kPlayedOutputBuses = 1;

using Clock = std::chrono::steady_clock;

// The session's connection, whose X errors (a request about a window the editor destroyed
// meanwhile) are let pass instead of ending the host; other connections' errors (the editor's
// own) go on to the handler that was there before.
Display* toleratedDisplay = nullptr;
XErrorHandler formerErrorHandler = nullptr;

int TolerateSessionError(Display* display, XErrorEvent* error)
{
    if (display == toleratedDisplay)
        return 0;
    return formerErrorHandler != nullptr ? formerErrorHandler(display, error) : 0;
}

// Closes the display when the session ends, however it ends.
struct CDisplayCloser
{
    void operator()(Display* display) const
    {
        if (display == toleratedDisplay)
            toleratedDisplay = nullptr;
        XCloseDisplay(display);
    }
};

// Releases the view (removed first while attached) when the session ends.
class CHeldView
{
public:
    CHeldView() = default;
    CHeldView(const CHeldView&) = delete;
    CHeldView& operator=(const CHeldView&) = delete;
    ~CHeldView() { Release(); }

    // Holds view (may be null) in place of the one held before, which is released.
    void Hold(Steinberg::IPlugView* newView)
    {
        Release();
        view = newView;
    }
    [[nodiscard]] Steinberg::IPlugView* Get() const noexcept { return view; }
    [[nodiscard]] bool IsAttached() const noexcept { return isAttached; }
    void SetAttached(bool attached) noexcept { isAttached = attached; }
    void Release()
    {
        if (view == nullptr)
            return;
        if (isAttached)
            view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
        isAttached = false;
    }

private:
    Steinberg::IPlugView* view = nullptr;
    bool isAttached = false;
};

// The host's side of the controller's edits: each printed as it comes, as a line of out.
class CEditorComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    explicit CEditorComponentHandler(std::ostream& out) : out(out) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler::iid))
        {
            *obj = static_cast<Steinberg::Vst::IComponentHandler*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Lives as long as the session: counted by nobody.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        out << "edit begin " << id << std::endl;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        out << "edit perform " << id << " " << value << std::endl;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        out << "edit end " << id << std::endl;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override
    {
        return Steinberg::kResultOk;
    }

private:
    std::ostream& out;
};

// Whether the host's own window was closed: a delete request from the window manager or the
// window destroyed. Takes every event of the host's connection.
bool TakeCloseRequest(Display* display, Window window, Atom deleteWindow)
{
    bool isClosed = false;
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.window == window &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
            isClosed = true;
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            isClosed = true;
    }
    return isClosed;
}

// One run of the command, on the host's UI thread. The members end in the order a host ends
// them: the playing stops before the view is removed and released, the view goes before the
// instance is terminated, and the frame and the loop, which the plug-in may hold until then, go
// last.
class CEditorSession
{
public:
    CEditorSession(const CEditorOptions& options, std::ostream& out, std::ostream& err)
        : options(options), out(out), err(err), handler(out),
          frame(runLoop, [this](int width, int height) { return ResizeWindow(width, height); })
    {
    }

    [[nodiscard]] int Run(Steinberg::IPluginFactory& factory);

private:
    [[nodiscard]] bool CreateView(Steinberg::IPluginFactory& factory);
    [[nodiscard]] bool OpenWindow();
    [[nodiscard]] bool StartPlaying();
    void StopPlaying();
    [[nodiscard]] bool ResizeWindow(int width, int height);
    // The window given to the editor, as the embedding asks: the host's window itself or a new,
    // hidden child of it.
    void MakeEmbedWindow(int width, int height);
    // What the host does with the window it gave right after the attaching, before its loop
    // runs again: it sizes and shows it.
    void FitEmbedWindow();
    // Halfway: the host moves its window and grows it, as asked.
    void MoveHostWindow();
    // Attaches the view to the window; on refusal says so and lets go of view and window.
    [[nodiscard]] bool Attach(const char* refusal);
    void Remove();
    // Serves the view until the window is closed or, with a time, until the moment given.
    void Serve(Clock::time_point until);
    // Serves one opening, which ends at end; sets the host's values halfway through the time.
    void ServeOpening(Clock::time_point end);
    void SetHostValues();
    void PrintSize(const char* what);
    // What is still registered with the loop, after a removal.
    void PrintRegistrations();
    void PrintFootprint(int cycles);
    [[nodiscard]] Clock::time_point After(double seconds) const;

    const CEditorOptions& options;
    std::ostream& out;
    std::ostream& err;
    CEditorRunLoop runLoop;
    CEditorComponentHandler handler;
    CEditorFrame frame;
    CInputFile played;
    CHostedInstance instance{"the editor's instance"};
    std::unique_ptr<Display, CDisplayCloser> display;
    // The display while the window is there; the frame's resizing ends with it.
    Display* connection = nullptr;
    Window window = 0;
    // The window the editor is attached to: the host's window or a child of it.
    Window embed = 0;
    bool ownsWindow = false;
    Atom deleteWindow = 0;
    CHeldView view;
    CEditorPlayer player;
    bool isPlaying = false;
    bool isClosed = false;
    bool areHostValuesSet = false;
    bool isWindowMoved = false;
    long long handlerCalls = 0;
    Clock::time_point start;
};

bool CEditorSession::CreateView(Steinberg::IPluginFactory& factory)
{
    Steinberg::TUID classId = {};
    if (!FindEffectClass(factory, classId))
    {
        err << "the module has no audio effect class\n";
        return false;
    }
    // The frame is also the host's context: the plug-in finds the run loop through either.
    if (!instance.Create(factory, classId, err, &frame))
        return false;
    instance.GetPlugin().GetController()->setComponentHandler(&handler);
    view.Hold(instance.GetPlugin().GetController()->createView(kEditorViewName));
    if (view.Get() == nullptr)
    {
        err << "the plug-in has no editor\n";
        return false;
    }
    if (view.Get()->isPlatformTypeSupported(kEmbedPlatformType) != Steinberg::kResultOk)
    {
        err << "the editor does not embed in X11 windows\n";
        return false;
    }
    return true;
}

bool CEditorSession::OpenWindow()
{
    display.reset(XOpenDisplay(nullptr));
    if (display == nullptr)
    {
        err << "cannot open the X display\n";
        return false;
    }
    toleratedDisplay = display.get();
    if (const XErrorHandler former = XSetErrorHandler(&TolerateSessionError);
        former != &TolerateSessionError)
        formerErrorHandler = former;
    Steinberg::ViewRect size;
    if (view.Get()->getSize(&size) != Steinberg::kResultOk)
        size = Steinberg::ViewRect(0, 0, 1, 1);
    const int width = std::max(size.getWidth(), 1);
    const int height = std::max(size.getHeight(), 1);
    connection = display.get();
    window = options.parent;
    ownsWindow = window == 0;
    deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    if (ownsWindow)
    {
        const int screen = DefaultScreen(connection);
        window = XCreateSimpleWindow(connection, RootWindow(connection, screen), 0, 0,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height),
                                     0, BlackPixel(connection, screen),
                                     WhitePixel(connection, screen));
        XStoreName(connection, window, "corvex-vst3-host editor");
        XSetWMProtocols(connection, window, &deleteWindow, 1);
        XMapWindow(connection, window);
    }
    XSelectInput(connection, window, StructureNotifyMask);
    MakeEmbedWindow(width, height);
    XSync(connection, False);
    view.Get()->setFrame(&frame);
    return true;
}

bool CEditorSession::ResizeWindow(int width, int height)
{
    if (connection == nullptr)
        return false;
    out << "editor size asked: " << width << "x" << height << std::endl;
    if (ownsWindow)
        XResizeWindow(connection, window, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    if (embed != 0 && embed != window)
        XResizeWindow(connection, embed, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XFlush(connection);
    return true;
}

void CEditorSession::MakeEmbedWindow(int width, int height)
{
    if (!ownsWindow || options.embedding == EEditorEmbedding::Direct)
    {
        embed = window;
        return;
    }
    const bool isTiny = options.embedding == EEditorEmbedding::Tiny;
    const int screen = DefaultScreen(connection);
    embed = XCreateSimpleWindow(connection, window, 0, 0,
                                static_cast<unsigned>(isTiny ? 1 : width),
                                static_cast<unsigned>(isTiny ? 1 : height), 0,
                                BlackPixel(connection, screen), BlackPixel(connection, screen));
    // The window exists on the server before the plug-in, on a connection of its own, is given
    // its id.
    XSync(connection, False);
}

void CEditorSession::FitEmbedWindow()
{
    if (embed == window)
        return;
    Steinberg::ViewRect size;
    if (options.embedding == EEditorEmbedding::Tiny &&
        view.Get()->getSize(&size) == Steinberg::kResultOk && size.getWidth() > 0 &&
        size.getHeight() > 0)
        XResizeWindow(connection, embed, static_cast<unsigned>(size.getWidth()),
                      static_cast<unsigned>(size.getHeight()));
    XMapWindow(connection, embed);
    XFlush(connection);
}

void CEditorSession::MoveHostWindow()
{
    isWindowMoved = true;
    if (isClosed || !ownsWindow)
        return;
    // Placed by its outer frame, which a window manager adds around it: the host moves that by
    // the distance asked.
    Window frame = window;
    for (;;)
    {
        Window rootWindow = 0;
        Window parentWindow = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection, frame, &rootWindow, &parentWindow, &children, &count))
            break;
        if (children != nullptr)
            XFree(children);
        if (parentWindow == rootWindow || parentWindow == 0)
            break;
        frame = parentWindow;
    }
    XWindowAttributes framed{};
    XWindowAttributes own{};
    if (!XGetWindowAttributes(connection, frame, &framed) ||
        !XGetWindowAttributes(connection, window, &own))
        return;
    XMoveResizeWindow(connection, window, framed.x + options.moveX, framed.y + options.moveY,
                      static_cast<unsigned>(std::max(own.width + options.growWidth, 1)),
                      static_cast<unsigned>(std::max(own.height + options.growHeight, 1)));
    XFlush(connection);
    out << "host moved its window by " << options.moveX << "," << options.moveY;
    if (options.growWidth != 0 || options.growHeight != 0)
        out << ", grown by " << options.growWidth << "," << options.growHeight;
    out << std::endl;
}

bool CEditorSession::StartPlaying()
{
    if (options.playPath.empty())
        return true;
    instance.SetTransport(options.transport);
    if (!instance.Start(kPlayedOutputBuses, options.blockSize, played.sampleRate, err))
        return false;
    if (!player.Start(instance, played, options.blockSize))
    {
        err << "cannot start the thread that plays " << options.playPath << "\n";
        return false;
    }
    isPlaying = true;
    return true;
}

void CEditorSession::StopPlaying()
{
    if (!isPlaying)
        return;
    const uint64_t blocks = player.Stop();
    isPlaying = false;
    instance.Stop();
    out << "played " << blocks << " blocks of " << options.blockSize << " frames" << std::endl;
}

bool CEditorSession::Attach(const char* refusal)
{
    if (view.Get()->attached(reinterpret_cast<void*>(embed), kEmbedPlatformType) ==
        Steinberg::kResultOk)
    {
        view.SetAttached(true);
        FitEmbedWindow();
        return true;
    }
    err << refusal << "\n";
    StopPlaying();
    view.Release();
    if (ownsWindow)
        XDestroyWindow(connection, window);
    connection = nullptr;
    return false;
}

void CEditorSession::Remove()
{
    view.Get()->removed();
    view.SetAttached(false);
    // A host gives each opening a window of its own.
    if (embed != window && !isClosed)
        XDestroyWindow(connection, embed);
    embed = 0;
}

void CEditorSession::Serve(Clock::time_point until)
{
    const bool isBounded = options.seconds > 0.0;
    while (!isClosed && (!isBounded || Clock::now() < until))
    {
        int waitMs = kLongestWaitMs;
        if (isBounded)
            waitMs = static_cast<int>(std::clamp<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count(), 0,
                kLongestWaitMs));
        // The host's own connection is read between the view's handlers.
        XFlush(connection);
        handlerCalls += runLoop.RunOnce(XPending(connection) > 0 ? 0 : waitMs);
        isClosed = TakeCloseRequest(connection, window, deleteWindow);
        if (isPlaying)
            instance.DeliverOutputValues();
    }
}

void CEditorSession::ServeOpening(Clock::time_point end)
{
    const Clock::time_point halfway = After(options.seconds / 2.0);
    const bool isValuesDue = !options.hostValues.empty() && !areHostValuesSet;
    const bool isMoveDue = options.isMoved && !isWindowMoved;
    if ((isValuesDue || isMoveDue) && halfway < end)
    {
        Serve(halfway);
        if (isValuesDue)
            SetHostValues();
        if (isMoveDue)
            MoveHostWindow();
    }
    Serve(end);
}

void CEditorSession::SetHostValues()
{
    areHostValuesSet = true;
    if (isClosed)
        return;
    for (const auto& [id, value] : options.hostValues)
    {
        instance.GetPlugin().GetController()->setParamNormalized(id, value);
        out << "host set " << id << " " << value << std::endl;
    }
}

void CEditorSession::PrintSize(const char* what)
{
    Steinberg::ViewRect attachedSize;
    out << what;
    if (view.Get()->getSize(&attachedSize) == Steinberg::kResultOk)
        out << ": " << attachedSize.getWidth() << "x" << attachedSize.getHeight();
    out << std::endl;
}

void CEditorSession::PrintRegistrations()
{
    out << runLoop.GetHandlerCount() << " descriptors and " << runLoop.GetTimerCount()
        << " timers still registered" << std::endl;
}

void CEditorSession::PrintFootprint(int cycles)
{
    const std::optional<CProcessFootprint> footprint = ReadProcessFootprint();
    if (!footprint)
    {
        err << "cannot read the process's threads and memory from /proc/self/status\n";
        return;
    }
    out << "after " << cycles << (cycles == 1 ? " cycle: " : " cycles: ") << footprint->threads
        << " threads, " << footprint->residentKb << " kB resident" << std::endl;
}

Clock::time_point CEditorSession::After(double seconds) const
{
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int CEditorSession::Run(Steinberg::IPluginFactory& factory)
{
    // The file is read before anything opens, as a wrong option is refused.
    if (!options.playPath.empty() && !ReadInputFile(options.playPath, played, err))
        return 1;
    if (!options.playPath.empty() && played.frameCount == 0)
    {
        err << options.playPath << " holds no audio to play\n";
        return 1;
    }
    if (!CreateView(factory) || !OpenWindow() || !StartPlaying() ||
        !Attach("the editor refuses the window"))
        return 1;
    PrintSize("editor attached");
    start = Clock::now();
    // Reopening is two openings of half the time each.
    const int openings = options.reopen ? 2 : std::max(options.cycles, 1);
    int opening = 1;
    for (;; ++opening)
    {
        ServeOpening(After(options.seconds * opening / openings));
        if (opening == openings || isClosed)
            break;
        // Closed and opened again in the same window, as a host does when its user closes and
        // reopens the editor.
        Remove();
        out << "editor removed for reopening: ";
        PrintRegistrations();
        if (options.cycles > 0 && opening == 1)
            PrintFootprint(opening);
        if (options.closedSeconds > 0.0)
        {
            const Clock::time_point closedAt = Clock::now();
            Serve(closedAt + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(options.closedSeconds)));
            start += Clock::now() - closedAt;
            if (isClosed)
                break;
        }
        Steinberg::ViewRect size;
        if (view.Get()->getSize(&size) != Steinberg::kResultOk)
            size = Steinberg::ViewRect(0, 0, 1, 1);
        MakeEmbedWindow(std::max(size.getWidth(), 1), std::max(size.getHeight(), 1));
        if (!Attach("the editor refuses the window when reopened"))
            return 1;
        PrintSize("editor attached again");
    }
    StopPlaying();
    Remove();
    out << "editor removed after " << handlerCalls << " handler calls: ";
    PrintRegistrations();
    if (options.cycles > 0)
        PrintFootprint(opening);
    view.Release();
    if (ownsWindow && !isClosed)
        XDestroyWindow(connection, window);
    XSync(connection, False);
    connection = nullptr;
    return 0;
}
} // namespace

int RunEditor(Steinberg::IPluginFactory& factory, const CEditorOptions& options,
              std::ostream& out, std::ostream& err)
{
    CEditorSession session(options, out, err);
    return session.Run(factory);
}

} // namespace Corvex::VST3Host
