// What the input tests share: window classes with and without double clicks and cursors, one
// that the mouse passes through, and a pump that translates keys as a message loop does.
#pragma once

#include "WindowTestSupport.h"

#include "Platform/Cursor.h"
#include "Platform/Headless/Input.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"

#include <vector>

namespace Platform::Testing
{

inline constexpr const char* kArrowClass = "ArrowInputWindow";
inline constexpr const char* kHandClass = "HandInputWindow";
inline constexpr const char* kDoubleClickClass = "DoubleClickInputWindow";
inline constexpr const char* kPassThroughClass = "PassThroughInputWindow";

inline LResult PassThroughProcedure(WindowHandle window, MessageId id, WParam wParam,
    LParam lParam)
{
    if (id == Msg::NcHitTest)
        return HitTest::Transparent;
    return DefWindowProc(window, id, wParam, lParam);
}

// Retrieves, translates and dispatches until nothing is left, as a message loop does.
inline void PumpTranslated()
{
    CMessage message;
    while (PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
    {
        TranslateMessage(message);
        DispatchMessage(message);
    }
}

class CInputTest : public CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        Register(kArrowClass, 0, LoadCursor(nullptr, Idc::Arrow), &DefWindowProc);
        Register(kHandClass, 0, LoadCursor(nullptr, Idc::Hand), &DefWindowProc);
        Register(kDoubleClickClass, ClassStyle::DoubleClicks, kNoCursor, &DefWindowProc);
        Register(kPassThroughClass, 0, kNoCursor, &PassThroughProcedure);
    }

    static void Register(const char* name, std::uint32_t style, CursorHandle cursor,
        WindowProcedure procedure)
    {
        CWindowClass windowClass;
        windowClass.name = name;
        windowClass.style = style;
        windowClass.cursor = cursor;
        windowClass.procedure = procedure;
        windowClass.module = GetThisModule();
        ASSERT_TRUE(RegisterClass(windowClass));
    }

    // A shown window of the class; a popup without parent, else a child.
    static WindowHandle Make(const char* className, WindowHandle parent, const CRect& rect,
        std::uint32_t extraStyle = 0)
    {
        const std::uint32_t style =
            (parent == kNoWindow ? Style::Popup : Style::Child) | Style::Visible | extraStyle;
        return CreateWindowEx(0, className, "", style, rect.left, rect.top, rect.GetWidth(),
            rect.GetHeight(), parent, 0, GetThisModule(), nullptr);
    }

    // The messages of that id in delivery order.
    static std::vector<Headless::CSpiedMessage> Only(const Headless::CMessageSpy& spy,
        MessageId id)
    {
        std::vector<Headless::CSpiedMessage> found;
        for (const auto& message : spy.GetMessages())
            if (message.id == id)
                found.push_back(message);
        return found;
    }
};

} // namespace Platform::Testing
