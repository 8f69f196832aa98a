// A skin widget in a frameless headless top-level window, and what that window presents: the
// fixture of tests that look at whole skins in pixels.
#pragma once

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Corvex::Testing
{

class CSkinPictureWindow final : public Mirren::GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(
            owner, {"::_Corvex_Testing_SkinPictureClass_", 0, Platform::Style::Popup, 0});
    }
};

struct CSkinPictureRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CSkinPicture = std::unique_ptr<cairo_surface_t, CSkinPictureRelease>;

// The 24-bit colour 0xRRGGBB of a pixel of an opaque picture.
inline std::uint32_t SkinPicturePixel(cairo_surface_t* picture, int x, int y)
{
    cairo_surface_flush(picture);
    const unsigned char* const row =
        cairo_image_surface_get_data(picture) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(picture);
    std::uint32_t word = 0;
    std::memcpy(&word, row + 4 * x, 4);
    return word & 0xFFFFFFu;
}

// The window is sized before the skin loads; the widget is destroyed after the window, whose
// content it is.
class CSkinWidgetPictureFixture
{
public:
    CSkinWidgetPictureFixture(int width, int height)
    {
        Platform::Headless::Reset();
        window.SetPosition({10, 10});
        window.SetSize({width, height});
        widget.SetShowMessages(false);
    }
    ~CSkinWidgetPictureFixture()
    {
        window.Destroy();
        Platform::Headless::Reset();
    }
    CSkinWidgetPictureFixture(const CSkinWidgetPictureFixture&) = delete;
    CSkinWidgetPictureFixture& operator=(const CSkinWidgetPictureFixture&) = delete;

    // Loads the skin text (or the file with isFile) and shows it; false on any failure.
    bool LoadAndShow(const std::string& skin, bool isFile = false)
    {
        if (!widget.Load(skin.c_str(), 1.0, isFile))
            return false;
        return window.IsCreated() || Show();
    }

    // Creates the window and the widget's window in it.
    bool Show()
    {
        if (!window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window))
            return false;
        Platform::Headless::Pump();
        return true;
    }

    // What the window presents now, after every pending redraw.
    CSkinPicture Picture()
    {
        Platform::Headless::Pump();
        Platform::UpdateWindow(window.GetNativeHandle());
        Platform::Headless::Pump();
        return CSkinPicture(Platform::Headless::Capture(window.GetNativeHandle()));
    }

    Mirren::AppEngine::CGUISkinWidget widget;
    CSkinPictureWindow window;
};

} // namespace Corvex::Testing
