// The warning box over the system message box, and the choice box's captions and answers.
#include "Mirren/GUI/MessageBoxes.h"

#include "Platform/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Mirren::GUI
{

namespace
{

// Turns a choice request into one call of the shower, and the id it answers back into a button
// index. The captions are joined into a text that fits the fixed parameter buffer, the icon value
// becomes flags, and the custom-buttons flag is added to them. The warning box goes straight to
// the system message box and uses none of these steps.
constexpr int kMaxJoinedBytes = CMessageBoxParameters::kCustomButtonsBytes - 1;
constexpr int kFirstButtonId = 1;
// The ids the message box gives its custom buttons.
constexpr int kFirstCustomButtonId = 23;
constexpr int kLastCustomButtonId = 26;

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

int ShowWarningBox(Platform::WindowHandle owner, const char* message, const char* caption)
{
    return Platform::MessageBox(owner, message, caption, Platform::Mb::IconWarning);
}

Core::CCharString JoinChoiceCaptions(const CChoiceBoxRequest& request)
{
    // Keeps the index inside the array: a count of -1 joins nothing, a count of 6 joins four
    // captions.
    const int count = std::clamp(request.buttonCount, 0, CChoiceBoxRequest::kMaxButtons);
    std::string joined;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            joined += '\n';
        const char* const caption = request.buttons[i] != nullptr ? request.buttons[i] : "";
        const std::size_t start = joined.size();
        joined += caption;
        // Starts at this caption so that the separators stay: "Save\nAll" and "Cancel" give "Save
        // All\nCancel", still two buttons.
        std::replace(joined.begin() + static_cast<std::ptrdiff_t>(start), joined.end(), '\n', ' ');
    }
    if (static_cast<int>(joined.size()) > kMaxJoinedBytes)
    {
        // A cut inside a character would leave a broken sequence on the button.
        std::size_t length = kMaxJoinedBytes;
        // Looks at the first byte to be dropped. If byte 259 continues a character begun at 258,
        // the length goes down to 258 and the whole character is dropped.
        while (length > 0 && IsContinuationByte(joined[length]))
            --length;
        joined.resize(length);
    }
    return Core::CCharString(joined.c_str());
}

std::uint32_t GetChoiceIconFlags(int icon)
{
    // The enum's fixed int type makes the cast valid for unlisted values, which reach the default
    // as kNone does.
    switch (static_cast<EChoiceIcon>(icon))
    {
    case EChoiceIcon::kInformation:
        return Platform::Mb::IconInformation;
    case EChoiceIcon::kError:
        return Platform::Mb::IconError;
    case EChoiceIcon::kWarning:
        return Platform::Mb::IconWarning;
    default:
        return 0;
    }
}

int MapChoiceBoxResult(int result)
{
    if (result == kFirstButtonId)
        return 0;
    if (result >= kFirstCustomButtonId && result <= kLastCustomButtonId)
        return result - kFirstCustomButtonId;
    return -1;
}

int ShowChoiceBox(const CChoiceBoxRequest& request, IMessageBoxShower& shower)
{
    CMessageBoxParameters parameters;
    const Core::CCharString captions = JoinChoiceCaptions(request);
    // The extra byte is the terminating zero; 259 bytes at most plus that zero fill the 260-byte
    // buffer exactly.
    std::memcpy(parameters.customButtons, captions.c_str(),
        static_cast<std::size_t>(captions.GetLength()) + 1);
    if (request.defaultButton > 0)
        parameters.defaultButton = request.defaultButton;
    if (request.closeAfterSeconds > 0)
        parameters.closeAfterSeconds = request.closeAfterSeconds;
    const char* const message = request.message != nullptr ? request.message : "";
    const char* const title = request.title != nullptr ? request.title : "";
    const std::uint32_t flags = GetChoiceIconFlags(request.icon) | kCustomButtonsFlag;
    return MapChoiceBoxResult(shower.Show(request.owner, message, title, flags, parameters));
}

} // namespace Mirren::GUI
