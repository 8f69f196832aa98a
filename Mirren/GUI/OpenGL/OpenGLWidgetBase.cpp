// The OpenGL widget's window and context: creation with the multisample retry, and the create,
// size, paint and destroy messages turned into GL operations.
#include "Mirren/GUI/OpenGL/OpenGLWidgetBase.h"

#include "Mirren/GUI/Events.h"
#include "Platform/DeviceContext.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Window.h"

#include <GL/gl.h>

#include <cstring>

namespace Mirren::GUI::OpenGL
{
namespace
{

// The class style that asks for a device context of the window's own; the window system's
// device contexts all reach the window's pixels, so it changes nothing there.
constexpr std::uint32_t kOwnDcClassStyle = 0x0020;

// glGetString gives null when no context is current; the empty string keeps the strstr search and
// the string assignments valid.
const char* GlString(GLenum name)
{
    const auto* const text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

} // namespace

COpenGLWidgetBase::COpenGLWidgetBase(bool multisample) : multisample(multisample) {}

COpenGLWidgetBase::~COpenGLWidgetBase()
{
    // The destruction messages still reach this class's handling of WM_DESTROY.
    if (window != Platform::kNoWindow)
        Platform::DestroyWindow(window);
}

// The device context is kept in currentDc because DoneCurrent must release the same handle. Calls
// come in pairs: a second call before DoneCurrent would overwrite the handle still held.
void COpenGLWidgetBase::MakeCurrent()
{
    currentDc = Platform::GetDC(window);
    Platform::MakeGlCurrent(currentDc, context);
}

void COpenGLWidgetBase::DoneCurrent()
{
    Platform::MakeGlCurrent(Platform::kNoDc, Platform::kNoGlContext);
    Platform::ReleaseDC(window, currentDc);
    currentDc = Platform::kNoDc;
}

// The context is made by HandleMessage on the create message, so descriptor and pixelFormatIndex
// must be set before this call.
bool COpenGLWidgetBase::CreateWindowWithContext(IWidget* parent)
{
    return CreateChildWindow(parent, true, false, kOwnDcClassStyle);
}

bool COpenGLWidgetBase::CreateInParent(IWidget* parent)
{
    descriptor = Platform::CPixelFormatDescriptor{};
    descriptor.flags = Platform::Pfd::DrawToWindow | Platform::Pfd::SupportOpenGL |
                       Platform::Pfd::DoubleBuffer;
    descriptor.pixelType = Platform::Pfd::TypeRgba;
    descriptor.colorBits = 32;
    descriptor.depthBits = 32;
    descriptor.layerType = Platform::Pfd::MainPlane;
    // With -1 the create message chooses a format from the descriptor; an index left by an earlier
    // creation would be used instead.
    pixelFormatIndex = -1;

    bool created = CreateWindowWithContext(parent);
    if (!created)
        return false;
    // The driver strings and the extension lookup need a current context, so an ordinary window is
    // made first even when multisampling is wanted.
    MakeCurrent();
    vendor = GlString(GL_VENDOR);
    renderer = GlString(GL_RENDERER);
    version = GlString(GL_VERSION);
    const char* const extensions = GlString(GL_EXTENSIONS);
    if (multisample && std::strstr(extensions, "GL_ARB_multisample") != nullptr &&
        RetryWithMultisampling(parent))
    {
        // A true result means only that the first window is gone. The second creation may have
        // failed, so the outcome is read from the window itself.
        created = window != Platform::kNoWindow;
        if (created)
            MakeCurrent();
    }
    // After a failed second creation both handles are empty, so neither InitializeGL nor
    // DoneCurrent runs.
    if (context != Platform::kNoGlContext && currentDc != Platform::kNoDc)
        InitializeGL();
    if (currentDc != Platform::kNoDc)
        DoneCurrent();
    return created;
}

bool COpenGLWidgetBase::RetryWithMultisampling(IWidget* parent)
{
    // The function is looked up through the current context. Without it the first window stays in
    // use, with its context still current.
    const auto choose = reinterpret_cast<Platform::PixelFormatChooser>(
        Platform::GlGetProcAddress("wglChoosePixelFormatARB"));
    if (choose == nullptr)
        return false;
    // Four samples are tried before two, and the first count the driver can match is taken. When
    // neither matches, nothing has been destroyed yet.
    for (const int samples : {4, 2})
    {
        // Pairs of attribute and value, ended by a single 0.
        const int attributes[] = {Platform::WglArb::DrawToWindow, 1,
            Platform::WglArb::SupportOpenGL, 1, Platform::WglArb::Acceleration,
            Platform::WglArb::FullAcceleration, Platform::WglArb::ColorBits, 24,
            Platform::WglArb::AlphaBits, 8, Platform::WglArb::DepthBits, 16,
            Platform::WglArb::StencilBits, 0, Platform::WglArb::DoubleBuffer, 1,
            Platform::WglArb::SampleBuffers, 1, Platform::WglArb::Samples, samples, 0};
        int format = 0;
        unsigned count = 0;
        if (choose(currentDc, attributes, nullptr, 1, &format, &count) == 0 || count < 1)
            continue;
        // A window's pixel format can be set only once, hence the new window. The index is stored
        // first because the create message uses any value other than -1 as it is.
        pixelFormatIndex = format;
        DestroyWindowAndContext();
        CreateWindowWithContext(parent);
        return true;
    }
    return false;
}

void COpenGLWidgetBase::DestroyWindowAndContext()
{
    Platform::MakeGlCurrent(Platform::kNoDc, Platform::kNoGlContext);
    Platform::DeleteGlContext(context);
    // Cleared before the window is destroyed, so the destroy message skips ShutdownGL:
    // InitializeGL has not run for this context.
    context = Platform::kNoGlContext;
    Platform::ReleaseDC(window, currentDc);
    currentDc = Platform::kNoDc;
    Platform::DestroyWindow(window);
}

void COpenGLWidgetBase::HandleMessage(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::Create:
    {
        CWidget::HandleMessage(event);
        // A result of -1 refuses the creation, so no context is made for that window.
        if (event.GetResult() == -1)
            return;
        const Platform::DcHandle dc = Platform::GetDC(window);
        if (pixelFormatIndex == -1)
            pixelFormatIndex = Platform::ChoosePixelFormat(dc, descriptor);
        Platform::SetPixelFormat(dc, pixelFormatIndex, descriptor);
        context = Platform::CreateGlContext(dc);
        Platform::ReleaseDC(window, dc);
        event.SetResult(0);
        return;
    }
    case Platform::Msg::Destroy:
        // ShutdownGL needs a current context to free GL objects, so it runs before the context is
        // deleted and before the base handles the message.
        if (context != Platform::kNoGlContext)
        {
            const Platform::DcHandle dc = Platform::GetDC(window);
            Platform::MakeGlCurrent(dc, context);
            ShutdownGL();
            Platform::MakeGlCurrent(Platform::kNoDc, Platform::kNoGlContext);
            Platform::ReleaseDC(window, dc);
            Platform::DeleteGlContext(context);
            context = Platform::kNoGlContext;
        }
        CWidget::HandleMessage(event);
        return;
    case Platform::Msg::Size:
    {
        CWidget::HandleMessage(event);
        // A size message may find no context; then only the base's handling applies.
        if (context == Platform::kNoGlContext)
            return;
        const Platform::DcHandle dc = Platform::GetDC(window);
        if (Platform::MakeGlCurrent(dc, context))
            ResizeGL();
        Platform::MakeGlCurrent(Platform::kNoDc, Platform::kNoGlContext);
        Platform::ReleaseDC(window, dc);
        return;
    }
    case Platform::Msg::Paint:
    {
        Platform::CPaintStruct paint;
        // BeginPaint and EndPaint run even without a context, since they validate the window;
        // otherwise the system would keep sending paint messages.
        const Platform::DcHandle dc = Platform::BeginPaint(window, paint);
        if (context != Platform::kNoGlContext && Platform::MakeGlCurrent(dc, context))
        {
            PaintGL();
            PaintGLRect(Core::C2DRectangle(0, 0, size.width, size.height));
            // The format is double buffered, so what PaintGL and PaintGLRect drew appears only
            // with this swap.
            Platform::SwapBuffers(dc);
        }
        Platform::MakeGlCurrent(Platform::kNoDc, Platform::kNoGlContext);
        Platform::EndPaint(window, paint);
        event.SetResult(0);
        return;
    }
    default:
        CWidget::HandleMessage(event);
        return;
    }
}

} // namespace Mirren::GUI::OpenGL
