// A windowed widget whose native window owns an OpenGL context: it chooses the pixel format
// (multisampled when the driver offers it), makes and deletes the context with the window and
// runs its GL operations, each with the context current only while it lasts.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Platform/OpenGL/GlContext.h"

namespace Mirren::GUI::OpenGL
{

// GUI thread only.
class COpenGLWidgetBase : public CWidget
{
public:
    // multisample: whether the multisampled pixel format is tried at creation.
    explicit COpenGLWidgetBase(bool multisample);
    COpenGLWidgetBase(const COpenGLWidgetBase&) = delete;
    COpenGLWidgetBase& operator=(const COpenGLWidgetBase&) = delete;
    // The window (and so the context) is destroyed while the GL operations still exist.
    ~COpenGLWidgetBase() override;

    // Makes the context current on the window's device context; DoneCurrent releases both.
    void MakeCurrent();
    void DoneCurrent();

    // The driver's strings, read at creation; empty before.
    [[nodiscard]] const char* GetVendor() const { return vendor.c_str(); }
    [[nodiscard]] const char* GetRenderer() const { return renderer.c_str(); }
    [[nodiscard]] const char* GetVersion() const { return version.c_str(); }
    // The format the window was made with (-1 before the first creation).
    [[nodiscard]] int GetPixelFormatIndex() const { return pixelFormatIndex; }

    // Creates the window and its context, retried once with a multisampled format when one is
    // offered, then runs InitializeGL. Whether a window exists afterwards.
    bool CreateInParent(IWidget* parent) override;
    void HandleMessage(INativeEvent& event) override;

protected:
    // Each runs with the context current.
    virtual void InitializeGL() {}
    virtual void ShutdownGL() {}
    virtual void ResizeGL() = 0;
    virtual void PaintGL() = 0;
    // After PaintGL, with the widget's rectangle at (0, 0).
    virtual void PaintGLRect(const Core::C2DRectangle& /*rectangle*/) {}

    [[nodiscard]] Platform::GlContextHandle GetContext() const { return context; }

private:
    bool CreateWindowWithContext(IWidget* parent);
    // Tries the multisampled formats; true when the window was made again with one.
    bool RetryWithMultisampling(IWidget* parent);
    void DestroyWindowAndContext();

    Platform::CPixelFormatDescriptor descriptor;
    int pixelFormatIndex = -1;
    Platform::GlContextHandle context = Platform::kNoGlContext;
    Platform::DcHandle currentDc = Platform::kNoDc;
    Core::CCharString vendor;
    Core::CCharString version;
    Core::CCharString renderer;
    const bool multisample;
};

} // namespace Mirren::GUI::OpenGL
