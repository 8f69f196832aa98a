// What the painting tests share: a class whose windows paint their client area in the colour
// kept in their user data (on Msg::Paint and Msg::PrintClient) over a white class background,
// a record of what each paint saw, and reading captured pixels.
#pragma once

#include "Platform/Brush.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "tests/Support/ImageCompare.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace Platform::Testing
{

inline constexpr const char* kPaintClass = "PaintTestWindow";

// The plain colours the painting tests paint with.
namespace Colors
{
inline constexpr ColorRef kRed = MakeRgb(255, 0, 0);
inline constexpr ColorRef kGreen = MakeRgb(0, 255, 0);
inline constexpr ColorRef kBlue = MakeRgb(0, 0, 255);
inline constexpr ColorRef kGrey = MakeRgb(128, 128, 128);
inline constexpr ColorRef kWhite = MakeRgb(255, 255, 255);
inline constexpr ColorRef kBlack = MakeRgb(0, 0, 0);
} // namespace Colors

struct CPaintRecord
{
    WindowHandle window = kNoWindow;
    CRect paintRect;
    CRect clipBox;
    int clipKind = 0;
};

inline std::vector<CPaintRecord>& GetPaintRecords()
{
    static std::vector<CPaintRecord> records;
    return records;
}

inline void FillClient(WindowHandle window, DcHandle dc)
{
    CRect client;
    GetClientRect(window, client);
    const auto color = static_cast<ColorRef>(GetWindowLongPtr(window, Gwlp::UserData));
    const GdiHandle brush = CreateSolidBrush(color);
    FillRect(dc, client, static_cast<std::uintptr_t>(brush));
    DeleteObject(brush);
}

inline LResult PaintingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::Paint)
    {
        CPaintStruct paint;
        const DcHandle dc = BeginPaint(window, paint);
        CPaintRecord record{window, paint.paintRect, {}, 0};
        record.clipKind = GetClipBox(dc, record.clipBox);
        GetPaintRecords().push_back(record);
        FillClient(window, dc);
        EndPaint(window, paint);
        return 0;
    }
    if (id == Msg::PrintClient)
    {
        FillClient(window, static_cast<DcHandle>(wParam));
        return 0;
    }
    return DefWindowProc(window, id, wParam, lParam);
}

// The opaque captured word of a colour.
inline std::uint32_t ToWord(ColorRef color)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRedValue(color)) << 16) |
        (static_cast<std::uint32_t>(GetGreenValue(color)) << 8) |
        static_cast<std::uint32_t>(GetBlueValue(color));
}

// The opaque captured word of a system colour.
inline std::uint32_t SysWord(int index)
{
    return ToWord(GetSysColor(index));
}

class CPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Headless::Reset();
        GetPaintRecords().clear();
        CWindowClass windowClass;
        windowClass.procedure = &PaintingProcedure;
        windowClass.module = GetThisModule();
        windowClass.name = kPaintClass;
        windowClass.background = SysColor::Window + 1;
        ASSERT_TRUE(RegisterClass(windowClass));
    }

    void TearDown() override { Headless::Reset(); }

    // A shown window painting in color.
    static WindowHandle MakePainted(ColorRef color, std::uint32_t style, WindowHandle parent,
        const CRect& rect, std::uint32_t exStyle = 0)
    {
        const WindowHandle window = CreateWindowEx(exStyle, kPaintClass, "", style, rect.left,
            rect.top, rect.GetWidth(), rect.GetHeight(), parent, 0, GetThisModule(), nullptr);
        SetWindowLongPtr(window, Gwlp::UserData, static_cast<LongPtr>(color));
        ShowWindow(window, Show::Show);
        return window;
    }

    static void SetColor(WindowHandle window, ColorRef color)
    {
        SetWindowLongPtr(window, Gwlp::UserData, static_cast<LongPtr>(color));
    }
};

// Owns a captured image of the client area, or of the whole window.
class CCapture
{
public:
    explicit CCapture(WindowHandle window, bool isWholeWindow = false)
        : image(Headless::Capture(window, isWholeWindow))
    {
    }
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;
    ~CCapture()
    {
        if (image != nullptr)
            cairo_surface_destroy(image);
    }
    [[nodiscard]] cairo_surface_t* Get() const noexcept { return image; }
    [[nodiscard]] std::uint32_t At(int x, int y) const
    {
        return Corvex::Testing::ReadImageWord(image, x, y);
    }

private:
    cairo_surface_t* image;
};

} // namespace Platform::Testing
