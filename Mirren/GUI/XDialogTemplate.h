// The message box's state: its captions, controls and layout as a dialog template, its timers
// and result, and the dialog it runs with its own modal loop.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/GUI/XMessageBox.h"
#include "Platform/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform
{
enum class IconHandle : std::uint64_t;
}

namespace Mirren::GUI
{

// A control of the box: its place and size in dialog units, id, system class atom (0x80 button,
// 0x82 static) and text.
class CXDialogItem
{
public:
    static constexpr std::uint16_t kButtonAtom = 0x80;
    static constexpr std::uint16_t kStaticAtom = 0x82;

    CXDialogItem(std::uint32_t style, int x, int y, int width, int height, int id,
        std::uint16_t classAtom, const char* text);

    std::uint32_t style;
    std::uint32_t exStyle = 0;
    int x;
    int y;
    int width;
    int height;
    int id;
    std::uint16_t classAtom;
    Core::CCharString text;
};

// The text cut to at most maxBytes, never inside a character.
[[nodiscard]] Core::CCharString CutAtCharacter(const char* text, std::size_t maxBytes);

// One box from its template to its result. Owns its controls, icon, font and brush. GUI thread.
class CXDialogTemplate
{
public:
    static constexpr int kMaxItems = 20;
    static constexpr int kSavedCaptionBytes = 100;
    // The ids of the icon, the message and the check box.
    static constexpr int kIconId = 1000;
    static constexpr int kMessageId = 1001;
    static constexpr int kCheckBoxId = 5555;
    static constexpr int kCancelId = 2;
    // A check box kind shifted by this is both its flag and the bit it adds to the result.
    static constexpr int kCheckBoxResultShift = 24;

    CXDialogTemplate(Platform::WindowHandle owner, const char* text, const char* caption,
        std::uint32_t flags, const MessageBoxParams& params);
    CXDialogTemplate(const CXDialogTemplate&) = delete;
    CXDialogTemplate& operator=(const CXDialogTemplate&) = delete;
    ~CXDialogTemplate();

    // Shows the box and returns when it ends: the result ShowMessageBox answers.
    int Run();

private:
    struct CButton
    {
        Core::CCharString caption;
        int id = 0;
        int widthPixels = 0;
    };
    struct CPixelRect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    void LoadTexts(const char* text, const char* caption);
    void LoadCaptions();
    void ChooseButtons();
    void LoadIcon();
    // Lays the controls out in pixels and stores them in dialog units.
    void Build();
    [[nodiscard]] int MeasureButtonWidth(const char* caption, Platform::DcHandle dc) const;
    void AddItem(std::uint32_t style, const CPixelRect& rect, int id, std::uint16_t classAtom,
        const char* text);

    static std::intptr_t DialogProcedure(Platform::WindowHandle dialog,
        Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam);
    static Platform::LResult IconProcedure(Platform::WindowHandle control,
        Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam);
    void OnInitDialog(Platform::WindowHandle dialog);
    void PlaceBox();
    void OnCommand(int id, bool isTimedOut);
    void OnTimer(std::uintptr_t timer);
    void StopCountdown();
    void EnableButtons(bool isEnabled);
    [[nodiscard]] bool IsCheckBoxTicked() const;
    std::intptr_t OnEraseBackground(Platform::DcHandle dc) const;
    std::intptr_t OnStaticColors(Platform::DcHandle dc, Platform::WindowHandle control) const;
    // Puts the box as text on the clipboard for Ctrl+C; true when the key was taken.
    bool HandleCopyKey(const Platform::CMessage& message) const;
    void End(int endResult);

    // The caption texts by index (XMessageBoxCaption).
    Core::CCharString captions[XMessageBoxCaption::kCount];
    std::vector<CButton> buttons;
    std::vector<std::unique_ptr<CXDialogItem>> items;
    std::uint32_t flags;
    MessageBoxParams params;
    std::uint32_t style = 0;
    int widthUnits = 0;
    int heightUnits = 0;
    // The index in buttons of the default one, and its id.
    int defaultButton = 0;
    int defaultButtonId = 0;
    // 1, 2 or 4 for the three check boxes, 0 for none.
    int checkBoxKind = 0;
    bool hasCancel = false;
    bool isOkOnly = false;
    int countdownRemaining = 0;
    int disabledRemaining = 0;
    Platform::WindowHandle owner;
    Platform::WindowHandle dialog = Platform::kNoWindow;
    Core::CCharString message;
    Core::CCharString title;
    Platform::IconHandle icon{};
    Platform::GdiHandle font{};
    Platform::GdiHandle backgroundBrush{};
    // The message's bottom edge in pixels: the background colour fills the box above it.
    int messageBottomPixels = 0;
    Core::CCharString savedDefaultCaption;
    bool hasSavedCaption = false;
    Platform::WindowProcedure iconControlProcedure = nullptr;
    int result = XMessageBoxResult::kClosed;
    bool isDone = false;
};

} // namespace Mirren::GUI
