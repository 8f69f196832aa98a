// What the control tests share: a parent window that records the notifications its controls
// send (with the sender's check state at that moment) and answers their colour messages with
// colours a test chooses.
#pragma once

#include "InputTestSupport.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Gdi.h"
#include "Platform/Headless/Controls.h"

#include <vector>

namespace Platform::Testing
{

inline constexpr const char* kControlParentClass = "ControlParentWindow";

struct CNotification
{
    unsigned id = 0;
    unsigned code = 0;
    // Bm::GetCheck of the sender when the parent was told.
    bool wasChecked = false;
    friend bool operator==(const CNotification&, const CNotification&) = default;
};

struct CParentRecord
{
    std::vector<CNotification> notifications;
    std::vector<MessageId> colorMessages;
    // Msg::Notify: each header's code and sender, and the answer the parent gives.
    std::vector<int> notifyCodes;
    std::vector<WindowHandle> notifySenders;
    LResult notifyAnswer = 0;
    // When set, the parent answers colour messages with this brush and these colours.
    GdiHandle brush{};
    ColorRef textColor = 0;
    ColorRef backgroundColor = 0;
};

inline CParentRecord& GetParentRecord()
{
    static CParentRecord record;
    return record;
}

inline LResult ControlParentProcedure(WindowHandle window, MessageId id, WParam wParam,
    LParam lParam)
{
    CParentRecord& record = GetParentRecord();
    if (id == Msg::Command)
    {
        const WindowHandle sender = WindowFromParam(lParam);
        record.notifications.push_back({static_cast<unsigned>(LowWord(wParam)),
            static_cast<unsigned>(HighWord(wParam)),
            SendMessage(sender, Bm::GetCheck, 0, 0) == Bst::Checked});
        return 0;
    }
    if (id == Msg::Notify)
    {
        const auto* const header = reinterpret_cast<const CNotifyHeader*>(lParam);
        record.notifyCodes.push_back(header->code);
        record.notifySenders.push_back(header->from);
        EXPECT_EQ(header->id, wParam);
        return record.notifyAnswer;
    }
    if (id == Msg::CtlColorEdit || id == Msg::CtlColorStatic)
    {
        record.colorMessages.push_back(id);
        if (record.brush == kNoGdiObject)
            return 0;
        const DcHandle dc{wParam};
        SetTextColor(dc, record.textColor);
        SetBkColor(dc, record.backgroundColor);
        return static_cast<LResult>(record.brush);
    }
    return DefWindowProc(window, id, wParam, lParam);
}

class CControlTest : public CInputTest
{
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        GetParentRecord() = {};
        Register(kControlParentClass, 0, kNoCursor, &ControlParentProcedure);
        parent = CreateWindowEx(0, kControlParentClass, "", Style::Popup | Style::Visible, 100,
            100, 300, 200, kNoWindow, 0, GetThisModule(), nullptr);
        ASSERT_NE(parent, kNoWindow);
        PumpTranslated();
    }

    void TearDown() override
    {
        if (GetParentRecord().brush != kNoGdiObject)
            DeleteObject(GetParentRecord().brush);
        CInputTest::TearDown();
    }

    WindowHandle MakeControl(const char* className, const char* text, std::uint32_t style,
        std::uintptr_t id, const CRect& rect = {10, 10, 130, 34}) const
    {
        return CreateWindowEx(0, className, text, Style::Child | Style::Visible | style,
            rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), parent, id, nullptr,
            nullptr);
    }

    static std::vector<CNotification>& Notifications()
    {
        return GetParentRecord().notifications;
    }

    static void PressKey(unsigned virtualKey, bool isDown) { Headless::Key(virtualKey, 0, isDown); }

    // Presses the key with the modifier held.
    static void Chord(unsigned modifier, unsigned virtualKey)
    {
        PressKey(modifier, true);
        PressKey(virtualKey, true);
        PressKey(virtualKey, false);
        PressKey(modifier, false);
        PumpTranslated();
    }

    static void Tap(unsigned virtualKey)
    {
        PressKey(virtualKey, true);
        PressKey(virtualKey, false);
        PumpTranslated();
    }

    WindowHandle parent = kNoWindow;
};

} // namespace Platform::Testing
