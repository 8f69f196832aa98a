// The editor command: an X window, a frame and a run loop of the host's, the view attached and
// served until the time is up or the window closed.
#include "tools/vst3-host/EditorSession.h"

#include "tools/vst3-host/EditorFrame.h"
#include "tools/vst3-host/EditorRunLoop.h"
#include "tools/vst3-host/PluginInstance.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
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

// Closes the display when the session ends, however it ends.
struct CDisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Releases the view (removed first while attached) when the session ends.
class CHeldView
{
public:
    explicit CHeldView(Steinberg::IPlugView* view) : view(view) {}
    CHeldView(const CHeldView&) = delete;
    CHeldView& operator=(const CHeldView&) = delete;
    ~CHeldView() { Release(); }

    [[nodiscard]] Steinberg::IPlugView* Get() const noexcept { return view; }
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
    Steinberg::IPlugView* view;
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
} // namespace

int RunEditor(Steinberg::IPluginFactory& factory, const CEditorOptions& options,
              std::ostream& out, std::ostream& err)
{
    // First: the plug-in may hold the loop and the frame until its instance is released.
    Display* connection = nullptr;
    Window window = 0;
    bool ownsWindow = false;
    CEditorRunLoop runLoop;
    CEditorComponentHandler handler(out);
    CEditorFrame frame(runLoop,
                       [&connection, &window, &ownsWindow](int newWidth, int newHeight)
                       {
                           if (connection == nullptr)
                               return false;
                           if (ownsWindow)
                               XResizeWindow(connection, window, static_cast<unsigned>(newWidth),
                                             static_cast<unsigned>(newHeight));
                           XFlush(connection);
                           return true;
                       });
    Steinberg::TUID classId = {};
    if (!FindEffectClass(factory, classId))
    {
        err << "the module has no audio effect class\n";
        return 1;
    }
    CPluginInstance instance;
    std::string error;
    // The frame is also the host's context: the plug-in finds the run loop through either.
    if (!instance.Create(factory, classId, error, &frame))
    {
        err << error << "\n";
        return 1;
    }
    if (instance.GetController() == nullptr)
    {
        err << "the plug-in has no edit controller\n";
        return 1;
    }
    instance.GetController()->setComponentHandler(&handler);
    CHeldView view(instance.GetController()->createView(kEditorViewName));
    if (view.Get() == nullptr)
    {
        err << "the plug-in has no editor\n";
        return 1;
    }
    if (view.Get()->isPlatformTypeSupported(kEmbedPlatformType) != Steinberg::kResultOk)
    {
        err << "the editor does not embed in X11 windows\n";
        return 1;
    }
    const std::unique_ptr<Display, CDisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr)
    {
        err << "cannot open the X display\n";
        return 1;
    }
    Steinberg::ViewRect size;
    if (view.Get()->getSize(&size) != Steinberg::kResultOk)
        size = Steinberg::ViewRect(0, 0, 1, 1);
    const int width = std::max(size.getWidth(), 1);
    const int height = std::max(size.getHeight(), 1);

    connection = display.get();
    window = options.parent;
    ownsWindow = window == 0;
    Atom deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    if (ownsWindow)
    {
        const int screen = DefaultScreen(connection);
        window = XCreateSimpleWindow(connection, RootWindow(connection, screen), 0, 0,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height),
                                     0, BlackPixel(connection, screen),
                                     WhitePixel(connection, screen));
        XStoreName(connection, window, "corvex-vst3-host editor");
        XSetWMProtocols(connection, window, &deleteWindow, 1);
        XSelectInput(connection, window, StructureNotifyMask);
        XMapWindow(connection, window);
    }
    else
        XSelectInput(connection, window, StructureNotifyMask);
    XSync(connection, False);

    view.Get()->setFrame(&frame);
    // Attaches the view to the window; on refusal says so and lets go of view and window.
    const auto attach = [&](const char* refusal)
    {
        if (view.Get()->attached(reinterpret_cast<void*>(window), kEmbedPlatformType) ==
            Steinberg::kResultOk)
        {
            view.SetAttached(true);
            return true;
        }
        err << refusal << "\n";
        view.Release();
        if (ownsWindow)
            XDestroyWindow(connection, window);
        connection = nullptr;
        return false;
    };
    // What is still registered with the loop, after a removal.
    const auto printRegistrations = [&runLoop, &out]()
    {
        out << runLoop.GetHandlerCount() << " descriptors and " << runLoop.GetTimerCount()
            << " timers still registered" << std::endl;
    };
    if (!attach("the editor refuses the window"))
        return 1;
    const auto printSize = [&view, &out](const char* what)
    {
        Steinberg::ViewRect attachedSize;
        out << what;
        if (view.Get()->getSize(&attachedSize) == Steinberg::kResultOk)
            out << ": " << attachedSize.getWidth() << "x" << attachedSize.getHeight();
        out << std::endl;
    };
    printSize("editor attached");

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto after = [start](double seconds)
    {
        return start +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    bool isClosed = false;
    long long handlerCalls = 0;
    // Serves the view until the window is closed or, when bounded, until the time given.
    const auto serve = [&](bool isBounded, Clock::time_point until)
    {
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
        }
    };
    const bool isBounded = options.seconds > 0.0;
    const bool isHalved = isBounded && (options.reopen || !options.hostValues.empty());
    if (isHalved)
        serve(true, after(options.seconds / 2.0));
    if (options.reopen && isBounded)
    {
        // Closed and opened again in the same window halfway, as a host does when its user
        // closes and reopens the editor.
        if (!isClosed)
        {
            view.Get()->removed();
            view.SetAttached(false);
            out << "editor removed for reopening: ";
            printRegistrations();
            if (!attach("the editor refuses the window when reopened"))
                return 1;
            printSize("editor attached again");
        }
    }
    if (isBounded && !isClosed)
        for (const auto& [id, value] : options.hostValues)
        {
            instance.GetController()->setParamNormalized(id, value);
            out << "host set " << id << " " << value << std::endl;
        }
    serve(isBounded, after(options.seconds));
    view.Get()->removed();
    view.SetAttached(false);
    out << "editor removed after " << handlerCalls << " handler calls: ";
    printRegistrations();
    view.Release();
    if (ownsWindow && !isClosed)
        XDestroyWindow(connection, window);
    XSync(connection, False);
    connection = nullptr;
    return 0;
}

} // namespace Corvex::VST3Host
