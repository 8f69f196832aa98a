// The kinds of top-level window: the class and styles of frame, tool frame, dialog and generic
// windows (the generic options one by one), and the hidden null window that owns no window.
#include "GuiTestSupport.h"

#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/GenericWindow.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/NullWindow.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"
#include "Mirren/GUI/WindowClassNames.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/ModuleFileInfo.h"

#include "Platform/Brush.h"
#include "Platform/GdiFlags.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include <cstdint>
#include <string>

namespace Mirren::GUI
{
namespace
{

namespace Option = GenericWindowOption;
namespace Style = Platform::Style;
using Platform::WindowHandle;

// A window of the dialog class, with the style bits a test gives.
class CKindsTestDialog final : public CWindow
{
public:
    // The bits are only stored here; Create passes them on to the dialog kind.
    explicit CKindsTestDialog(std::uint32_t styleBits) : styleBits(styleBits) {}
    bool Create(WindowHandle owner) override
    {
        return CreateNativeWindow(owner, GetDialogWindowKind(styleBits));
    }

private:
    std::uint32_t styleBits;
};

class TopLevelWindowKindsTest : public Testing::CGuiTest
{
protected:
    // The window value is as wide as a pointer, while the styles are 32 bits, so it is narrowed
    // for comparison with the constants.
    static std::uint32_t StyleOf(WindowHandle window)
    {
        return static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::Style));
    }
    static std::uint32_t ExStyleOf(WindowHandle window)
    {
        return static_cast<std::uint32_t>(
            Platform::GetWindowLongPtr(window, Platform::Gwlp::ExStyle));
    }
    // Registered names carry the module's prefix, so the bare literal would not match. The result
    // is copied into a std::string before the temporary name is destroyed.
    static std::string ClassNameOf(const char* literal)
    {
        return MakeModuleName(literal).c_str();
    }
    // Returned as an integer, the form in which the tests compare it with a class's background.
    static std::uintptr_t BrushOf(int colour)
    {
        return static_cast<std::uintptr_t>(Platform::GetSysColorBrush(colour));
    }
};

TEST_F(TopLevelWindowKindsTest, GenericOptionsChooseTheClassAndTheStyle)
{
    // The style bits that the options can switch. Masking with them keeps other bits of the window
    // out of the comparison.
    constexpr std::uint32_t kEveryOptionalStyle = Style::SysMenu | Style::MinimizeBox |
                                                  Style::MaximizeBox | Style::Border |
                                                  Style::Popup | Style::ThickFrame;
    struct Case
    {
        std::uint32_t options;
        std::uint32_t style;
        std::uint32_t exStyle;
        // Decides both the expected class name and the expected class style.
        bool hasClose;
    };
    // Popup and border are present unless an option takes them away: options of 0 give both. A
    // minimize or maximize box brings the system menu with it even where that option is not given,
    // and the tool window option changes the extended style.
    const Case cases[] = {
        {Option::kCloseButton | Option::kSystemMenu | Option::kResizableBorder,
            Style::SysMenu | Style::ThickFrame | Style::Popup | Style::Border, 0, true},
        {Option::kSystemMenu | Option::kResizableBorder,
            Style::SysMenu | Style::ThickFrame | Style::Popup | Style::Border, 0, false},
        {0, Style::Popup | Style::Border, 0, false},
        {Option::kNoBorder, Style::Popup, 0, false},
        {Option::kMinimizeBox, Style::SysMenu | Style::MinimizeBox | Style::Popup | Style::Border,
            0, false},
        {Option::kMaximizeBox, Style::SysMenu | Style::MaximizeBox | Style::Popup | Style::Border,
            0, false},
        {Option::kNotPopup | Option::kNoBorder, 0, 0, false},
        {Option::kToolWindow | Option::kCloseButton, Style::Popup | Style::Border,
            Platform::ExStyle::ToolWindow, true},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.options);
        CGenericWindow window;
        window.SetGenericOptions(item.options);
        // Created after the options are set, since they choose the window's class and styles.
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        const WindowHandle native = window.GetNativeHandle();
        const std::uint32_t style = StyleOf(native);
        // ClipChildren is expected in each case, whatever the options, so it is added to both
        // sides.
        EXPECT_EQ(style & (kEveryOptionalStyle | Style::ClipChildren),
            item.style | Style::ClipChildren);
        EXPECT_EQ(ExStyleOf(native) & Platform::ExStyle::ToolWindow, item.exStyle);
        EXPECT_EQ(Platform::GetClassName(native),
            ClassNameOf(item.hasClose ? kGenericWindowClassLiteral
                                      : kGenericNoCloseWindowClassLiteral));
        // Closing is disabled by a style of the class and not of the window, which is why windows
        // with and without a close button need different classes.
        EXPECT_EQ(Platform::GetClassStyle(native) & Platform::ClassStyle::NoClose,
            item.hasClose ? 0u : Platform::ClassStyle::NoClose);
        EXPECT_EQ(Platform::GetClassBackground(native), BrushOf(Platform::SysColor::ButtonFace));
    }
}

TEST_F(TopLevelWindowKindsTest, TwoOptionSetsShareTwoClasses)
{
    CGenericWindow closable[2];
    CGenericWindow fixed[2];
    // Two windows of each sort show that the second one uses the class of the first. The fixed
    // ones keep their default options, which give the class without a close button.
    for (int index = 0; index < 2; ++index)
    {
        closable[index].SetGenericOptions(Option::kCloseButton);
        ASSERT_TRUE(closable[index].Create(Platform::kNoWindow));
        ASSERT_TRUE(fixed[index].Create(Platform::kNoWindow));
    }
    const std::string closableClass = Platform::GetClassName(closable[0].GetNativeHandle());
    const std::string fixedClass = Platform::GetClassName(fixed[0].GetNativeHandle());
    EXPECT_NE(closableClass, fixedClass);
    EXPECT_EQ(Platform::GetClassName(closable[1].GetNativeHandle()), closableClass);
    EXPECT_EQ(Platform::GetClassName(fixed[1].GetNativeHandle()), fixedClass);
    Platform::CWindowClass registered;
    // A class is found by its name together with the module that registered it, so the GUI
    // module's handle is needed here.
    ASSERT_TRUE(Platform::GetClassInfo(fixedClass.c_str(), GetGuiModule().GetHandle(), registered));
    // Compared as a whole and not through a mask: the class may have no other style bit.
    EXPECT_EQ(registered.style, Platform::ClassStyle::NoClose);
    ASSERT_TRUE(
        Platform::GetClassInfo(closableClass.c_str(), GetGuiModule().GetHandle(), registered));
    EXPECT_EQ(registered.style, 0u);
}

TEST_F(TopLevelWindowKindsTest, FrameToolFrameAndDialogClasses)
{
    constexpr std::uint32_t kFrame = Style::OverlappedWindow | Style::ClipChildren;
    CFrameWindow frame;
    CToolFrameWindow toolFrame;
    // Disabled is not part of the frame style, so finding it on the window proves that the extra
    // bits were passed on.
    CKindsTestDialog dialog(Style::Disabled);
    ASSERT_TRUE(frame.Create(Platform::kNoWindow));
    ASSERT_TRUE(toolFrame.Create(Platform::kNoWindow));
    ASSERT_TRUE(dialog.Create(Platform::kNoWindow));
    struct Case
    {
        // A reference, so the windows declared above must outlive the table.
        const CWindow& window;
        const char* literal;
        std::uint32_t style;
        std::uint32_t exStyle;
        int background;
    };
    // Frame and tool frame share one class and background and differ in the extended style alone.
    // The dialog has its own class, with the button face as background.
    const Case cases[] = {
        {frame, kFrameWindowClassLiteral, kFrame, 0, Platform::SysColor::Window},
        {toolFrame, kFrameWindowClassLiteral, kFrame, Platform::ExStyle::ToolWindow,
            Platform::SysColor::Window},
        {dialog, kDialogWindowClassLiteral, kFrame | Style::Disabled, 0,
            Platform::SysColor::ButtonFace},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.literal);
        const WindowHandle native = item.window.GetNativeHandle();
        EXPECT_EQ(Platform::GetClassName(native), ClassNameOf(item.literal));
        // Disabled is in the mask for all three, so the two frames are also checked for not having
        // it.
        EXPECT_EQ(StyleOf(native) & (kFrame | Style::Disabled), item.style);
        EXPECT_EQ(ExStyleOf(native) & Platform::ExStyle::ToolWindow, item.exStyle);
        EXPECT_EQ(Platform::GetClassStyle(native), 0u);
        EXPECT_EQ(Platform::GetClassBackground(native), BrushOf(item.background));
    }
}

TEST_F(TopLevelWindowKindsTest, ANullWindowStaysHiddenIsMarkedAndOwnsNoWindow)
{
    CNullWindow nullWindow;
    // Checked before creation too: the window must count as hidden from the start.
    EXPECT_FALSE(nullWindow.IsVisible());
    ASSERT_TRUE(nullWindow.Create(Platform::kNoWindow));
    const WindowHandle native = nullWindow.GetNativeHandle();
    EXPECT_FALSE(nullWindow.IsShown());
    // The class is the ordinary frame class, as the next check shows, so the class name cannot
    // tell a null window apart; the mark on the handle does.
    EXPECT_TRUE(IsNullWindow(native));
    EXPECT_EQ(Platform::GetClassName(native), ClassNameOf(kFrameWindowClassLiteral));

    CKindsTestDialog dialog(0);
    // The null window is refused as an owner both as an object here and as a bare handle below.
    // The refusal must leave the dialog uncreated, so that the same object can still be created
    // without an owner at the end.
    EXPECT_FALSE(dialog.CreateInWindow(&nullWindow));
    EXPECT_FALSE(dialog.IsCreated());
    CFrameWindow frame;
    EXPECT_FALSE(frame.Create(native));
    // A window without owner is made as usual.
    EXPECT_TRUE(dialog.Create(Platform::kNoWindow));
}

} // namespace
} // namespace Mirren::GUI
