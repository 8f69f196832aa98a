// The system message box and beeps, through the process's dialog provider.
#include "Platform/MessageBox.h"

#include "Platform/Dialog.h"
#include "Platform/DialogProvider.h"

#include <algorithm>
#include <utility>

namespace Platform
{

namespace
{

constexpr const char* kDefaultCaption = "Error";

CMessageBoxRequest MakeRequest(WindowHandle owner, const char* text, const char* caption,
                               std::uint32_t flags)
{
    // Only null pointers are replaced: an empty caption is passed on empty.
    return {owner, text != nullptr ? text : "", caption != nullptr ? caption : kDefaultCaption,
            flags};
}

// The provider's answer as the caller sees it: closing a box without a Cancel button presses its
// OK button; anything that is not a button of the box is 0.
int TakeAnswer(int answer, std::uint32_t flags)
{
    const std::vector<int> buttons = GetMessageBoxButtons(flags);
    // This has to come before the membership test, which would turn the Cancel into 0. For Mb::Ok
    // a Cancel becomes Ok; for Mb::YesNo it stays Cancel, is not among the buttons and ends as 0.
    if (answer == DialogId::Cancel && buttons == std::vector<int>{DialogId::Ok})
        answer = DialogId::Ok;
    return std::find(buttons.begin(), buttons.end(), answer) != buttons.end() ? answer : 0;
}

} // namespace

std::vector<int> GetMessageBoxButtons(std::uint32_t flags)
{
    using namespace DialogId;
    // Icon, default button and modality bits are masked off, so 0x31 selects OkCancel. The list is
    // never empty, which GetMessageBoxDefault relies on when it falls back to the first button.
    switch (flags & Mb::TypeMask)
    {
    case Mb::OkCancel:
        return {Ok, Cancel};
    case Mb::AbortRetryIgnore:
        return {Abort, Retry, Ignore};
    case Mb::YesNoCancel:
        return {Yes, No, Cancel};
    case Mb::YesNo:
        return {Yes, No};
    case Mb::RetryCancel:
        return {Retry, Cancel};
    case Mb::CancelTryContinue:
        return {Cancel, TryAgain, Continue};
    default:
        return {Ok};
    }
}

int GetMessageBoxDefault(std::uint32_t flags)
{
    const std::vector<int> buttons = GetMessageBoxButtons(flags);
    // The shift makes a zero-based index: 0x104 is YesNo with index 1, so No; 0x204 has index 2,
    // past the end, so Yes.
    const std::size_t number = (flags & Mb::DefMask) >> 8;
    return number < buttons.size() ? buttons[number] : buttons.front();
}

int MessageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t flags)
{
    IDialogProvider* const provider = GetDialogProvider();
    if (provider == nullptr)
        return 0;
    // The provider's raw answer never reaches the caller unfiltered.
    return TakeAnswer(provider->ShowMessageBox(MakeRequest(owner, text, caption, flags)), flags);
}

WindowHandle OpenMessageBox(WindowHandle owner, const char* text, const char* caption,
                            std::uint32_t flags, std::function<void(int)> answered)
{
    IDialogProvider* const provider = GetDialogProvider();
    if (provider == nullptr)
        return kNoWindow;
    // Stays empty when answered is empty, as a wrapper round an empty function would throw when
    // called. The wrapper owns its copies of the callback and flags, since it may run after this
    // call has returned.
    std::function<void(int)> taken;
    if (answered)
        taken = [answered = std::move(answered), flags](int answer)
        { answered(TakeAnswer(answer, flags)); };
    return provider->OpenMessageBox(MakeRequest(owner, text, caption, flags), std::move(taken));
}

bool MessageBeep(std::uint32_t type)
{
    IDialogProvider* const provider = GetDialogProvider();
    if (provider == nullptr)
        return false;
    // True means only that the request was handed on.
    provider->Beep(type);
    return true;
}

} // namespace Platform
