// Solid brushes and the system colour scheme.
#include "Platform/Brush.h"

#include "Platform/GdiFlags.h"
#include "Platform/GdiObjects.h"

#include <array>
#include <atomic>
#include <mutex>

namespace Platform
{

namespace
{

// The scheme the desktop starts with, a light one: white windows, light grey faces, black text,
// blue selection.
constexpr std::array<ColorRef, SysColor::Count> kDefaultSysColors = {
    MakeRgb(200, 200, 200), // ScrollBar
    MakeRgb(0, 0, 0), // Background
    MakeRgb(153, 180, 209), // ActiveCaption
    MakeRgb(191, 205, 219), // InactiveCaption
    MakeRgb(240, 240, 240), // Menu
    MakeRgb(255, 255, 255), // Window
    MakeRgb(100, 100, 100), // WindowFrame
    MakeRgb(0, 0, 0), // MenuText
    MakeRgb(0, 0, 0), // WindowText
    MakeRgb(0, 0, 0), // CaptionText
    MakeRgb(180, 180, 180), // ActiveBorder
    MakeRgb(244, 247, 252), // InactiveBorder
    MakeRgb(171, 171, 171), // AppWorkspace
    MakeRgb(0, 120, 215), // Highlight
    MakeRgb(255, 255, 255), // HighlightText
    MakeRgb(240, 240, 240), // ButtonFace
    MakeRgb(160, 160, 160), // ButtonShadow
    MakeRgb(109, 109, 109), // GrayText
    MakeRgb(0, 0, 0), // ButtonText
    MakeRgb(0, 0, 0), // InactiveCaptionText
    MakeRgb(255, 255, 255), // ButtonHighlight
    MakeRgb(105, 105, 105), // DarkShadow3D
    MakeRgb(227, 227, 227), // Light3D
    MakeRgb(0, 0, 0), // InfoText
    MakeRgb(255, 255, 225), // InfoBackground
    MakeRgb(181, 181, 181), // (unused index 25)
    MakeRgb(0, 102, 204), // HotLight
    MakeRgb(185, 209, 234), // GradientActiveCaption
    MakeRgb(215, 228, 242), // GradientInactiveCaption
    MakeRgb(51, 153, 255), // MenuHighlight
    MakeRgb(240, 240, 240), // MenuBar
};

// The scheme now: the default until an application sets some of its colours. Read from any
// thread.
std::array<std::atomic<ColorRef>, SysColor::Count>& GetSysColors()
{
    static std::array<std::atomic<ColorRef>, SysColor::Count> colors;
    static std::once_flag once;
    std::call_once(once,
        []
        {
            for (std::size_t i = 0; i < colors.size(); ++i)
                colors[i].store(kDefaultSysColors[i]);
        });
    return colors;
}

} // namespace

GdiHandle CreateSolidBrush(ColorRef color)
{
    auto brush = std::make_shared<CBrushObject>();
    brush->color = color & 0x00FFFFFFu;
    return AddGdiObject(std::move(brush));
}

ColorRef GetSysColor(int index)
{
    if (index < 0 || index >= SysColor::Count)
        return 0;
    return GetSysColors()[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

bool SetSysColors(int count, const int* indexes, const ColorRef* colors)
{
    if (count < 0 || (count > 0 && (indexes == nullptr || colors == nullptr)))
        return false;
    for (int i = 0; i < count; ++i)
        if (indexes[i] < 0 || indexes[i] >= SysColor::Count)
            return false;
    for (int i = 0; i < count; ++i)
        GetSysColors()[static_cast<std::size_t>(indexes[i])].store(colors[i] & 0x00FFFFFFu,
                                                                  std::memory_order_relaxed);
    return true;
}

GdiHandle GetSysColorBrush(int index)
{
    if (index < 0 || index >= SysColor::Count)
        return kNoGdiObject;
    static std::once_flag once;
    static std::array<GdiHandle, SysColor::Count> brushes{};
    std::call_once(once,
        []
        {
            for (std::size_t i = 0; i < brushes.size(); ++i)
            {
                auto brush = std::make_shared<CBrushObject>();
                brush->systemIndex = static_cast<int>(i);
                brush->isStock = true;
                brushes[i] = AddGdiObject(std::move(brush));
            }
        });
    return brushes[static_cast<std::size_t>(index)];
}

} // namespace Platform
