// The events over a native message: the message itself with its result, and the typed views the
// window procedures build on the stack over it for mouse, wheel, key, hot-key, enable, create,
// move and size messages. A typed view keeps only the native event, which must outlive it.
#pragma once

#include "Mirren/GUI/Events.h"

namespace Mirren::GUI
{

class CWin32NativeEvent : public IEvent, public INativeEvent
{
public:
    CWin32NativeEvent(Platform::WindowHandle window, std::uint32_t message, Platform::WParam wParam,
                      Platform::LParam lParam);
    // A snapshot of the other's message; the result starts at 0.
    explicit CWin32NativeEvent(const INativeEvent& other);
    // Also a snapshot: the copy's result starts at 0 like that of any other copy.
    CWin32NativeEvent(const CWin32NativeEvent& other)
        : CWin32NativeEvent(static_cast<const INativeEvent&>(other))
    {
    }
    CWin32NativeEvent& operator=(const CWin32NativeEvent&) = delete;

    [[nodiscard]] INativeEvent* GetNativeEvent() const override;
    [[nodiscard]] std::uint32_t GetMessageId() const override { return message; }
    [[nodiscard]] Platform::WParam GetWParam() const override { return wParam; }
    [[nodiscard]] Platform::LParam GetLParam() const override { return lParam; }
    [[nodiscard]] Platform::WindowHandle GetWindowHandle() const override { return window; }
    [[nodiscard]] Platform::LResult GetResult() const override { return result; }
    void SetResult(Platform::LResult newResult) override { result = newResult; }

private:
    std::uint32_t message;
    Platform::WParam wParam;
    Platform::LParam lParam;
    Platform::WindowHandle window;
    Platform::LResult result = 0;
};

namespace Private
{

// A typed view's one field: the message it reads.
class CNativeEventView : public virtual IEvent
{
public:
    explicit CNativeEventView(INativeEvent& native) : native(native) {}
    [[nodiscard]] INativeEvent* GetNativeEvent() const override { return &native; }

protected:
    INativeEvent& native;
};

// An event over a message that needs no decoding.
class CEvent final : public CNativeEventView
{
public:
    using CNativeEventView::CNativeEventView;
};

// An event with no message behind it: every field 0, the result ignored.
class CDummyEvent final : public IEvent, public INativeEvent
{
public:
    [[nodiscard]] INativeEvent* GetNativeEvent() const override;
    [[nodiscard]] std::uint32_t GetMessageId() const override { return 0; }
    [[nodiscard]] Platform::WParam GetWParam() const override { return 0; }
    [[nodiscard]] Platform::LParam GetLParam() const override { return 0; }
    [[nodiscard]] Platform::WindowHandle GetWindowHandle() const override
    {
        return Platform::kNoWindow;
    }
    [[nodiscard]] Platform::LResult GetResult() const override { return 0; }
    void SetResult(Platform::LResult) override {}
};

} // namespace Private

// Mouse buttons and the client position of the mouse messages.
class CWin32MouseEvent final : public IMouseEvent, private Private::CNativeEventView
{
public:
    explicit CWin32MouseEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] Core::C2DPoint GetPosition() const override;
    [[nodiscard]] bool IsModifierDown(ModifierKey key) const override;
    [[nodiscard]] bool IsButtonDown(MouseButton button) const override;
    [[nodiscard]] bool IsAnyButtonDown() const override;
};

class CWin32MouseWheelEvent final : public IMouseWheelEvent, private Private::CNativeEventView
{
public:
    explicit CWin32MouseWheelEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] std::int32_t GetWheelSteps() const override;
    [[nodiscard]] bool IsModifierDown(ModifierKey key) const override;
};

// Key-down, key-up and character messages.
class CWin32KeyEvent final : public IKeyEvent, private Private::CNativeEventView
{
public:
    explicit CWin32KeyEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] Keys::EVirtualKey GetKey() const override;
    [[nodiscard]] char GetCharacter() const override;
    [[nodiscard]] const char* GetText() const override;
    [[nodiscard]] bool IsModifierDown(ModifierKey key) const override;
    [[nodiscard]] std::uint16_t GetRepeatCount() const override;

private:
    // At most four UTF-8 bytes and the terminating zero.
    mutable char text[5] = {};
};

class CWin32HotKeyEvent final : public IHotKeyEvent, private Private::CNativeEventView
{
public:
    explicit CWin32HotKeyEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] std::uint32_t GetKey() const override;
    [[nodiscard]] std::uint16_t GetModifiers() const override;
};

class CWin32EnableEvent final : public IEnableEvent, private Private::CNativeEventView
{
public:
    explicit CWin32EnableEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] bool IsEnabled() const override;
};

// The creation message; its lParam is the creation record.
class CWin32OpenEvent final : public IWindowCreateEvent, private Private::CNativeEventView
{
public:
    explicit CWin32OpenEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] Core::C2DRectangle GetRectangle() const override;
};

class CWin32PositionEvent final : public IPositionEvent, private Private::CNativeEventView
{
public:
    explicit CWin32PositionEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] Core::C2DPoint GetPosition() const override;
};

class CWin32SizeEvent final : public ISizeEvent, private Private::CNativeEventView
{
public:
    explicit CWin32SizeEvent(INativeEvent& native) : CNativeEventView(native) {}
    using CNativeEventView::GetNativeEvent;
    [[nodiscard]] Core::C2DSize GetSize() const override;
};

} // namespace Mirren::GUI
