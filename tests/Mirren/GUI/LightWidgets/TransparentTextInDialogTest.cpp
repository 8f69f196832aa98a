// A transparent text light widget in a window of the dialog class on the headless desktop: what
// shows behind its text is the dialog's client background, not the window's frame or caption.
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"

#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Platform/Brush.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Paint.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/TestFonts.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::GUI::LightWidgets
{
namespace
{

// A window of the dialog class, made without an owner.
class CTransparentTextDialog final : public CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, GetDialogWindowKind(0));
    }
};

std::uint32_t TransparentTextSysColorWord(int index)
{
    const Platform::ColorRef color = Platform::GetSysColor(index);
    const auto channel = [color](int value) { return static_cast<std::uint32_t>(value); };
    return 0xFF000000u | (channel(Platform::GetRedValue(color)) << 16) |
        (channel(Platform::GetGreenValue(color)) << 8) | channel(Platform::GetBlueValue(color));
}

TEST(TransparentTextInDialogTest, TheDialogBackgroundShowsBehindTheText)
{
    Platform::Headless::Reset();
    ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    {
        CTextLightWidget label(true, true);
        label.GetText().SetValue("Pick a quality");
        CLightWidgetAdapter host(&label, 0);
        CTransparentTextDialog dialog;
        dialog.SetPosition({40, 30});
        ASSERT_TRUE(dialog.Create(Platform::kNoWindow));
        const Platform::WindowHandle native = dialog.GetNativeHandle();
        ASSERT_TRUE(SetClientSize(native, {200, 60}));
        // Near the top of the client area, where the caption lies just above.
        host.SetPosition({20, 4});
        ASSERT_TRUE(host.CreateInParent(dialog.GetContentWidget()));
        ASSERT_TRUE(host.IsTranslucent());
        dialog.SetVisible(true);
        Platform::Headless::Pump();
        Platform::UpdateWindow(native);
        Platform::UpdateWindow(host.GetNativeHandle());

        cairo_surface_t* const image = Platform::Headless::Capture(native);
        ASSERT_NE(image, nullptr);
        const Core::C2DSize size = label.GetSize();
        ASSERT_GT(size.width, 20);
        ASSERT_GT(size.height, 8);
        const std::uint32_t face = TransparentTextSysColorWord(Platform::SysColor::ButtonFace);
        const std::uint32_t caption =
            TransparentTextSysColorWord(Platform::SysColor::ActiveCaption);
        const int left = 20;
        const int top = 4;
        const int right = left + static_cast<int>(size.width) - 1;
        const int bottom = top + static_cast<int>(size.height) - 1;
        // The widget's edges hold no ink; the text itself is black over the face, so no pixel
        // inside may show the caption.
        int edgeMisses = 0;
        int captionPixels = 0;
        int facePixels = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
            {
                const std::uint32_t pixel = Corvex::Testing::ReadImageWord(image, x, y);
                const bool isEdge = x == left || x == right || y == top || y == bottom;
                edgeMisses += isEdge && pixel != face ? 1 : 0;
                captionPixels += pixel == caption ? 1 : 0;
                facePixels += pixel == face ? 1 : 0;
            }
        EXPECT_EQ(edgeMisses, 0);
        EXPECT_EQ(captionPixels, 0);
        // Most of the area lies between the letters.
        EXPECT_GT(facePixels, static_cast<int>(size.width * size.height) / 2);
        cairo_surface_destroy(image);
        dialog.Destroy();
    }
    Platform::Headless::Reset();
}

} // namespace
} // namespace Mirren::GUI::LightWidgets
