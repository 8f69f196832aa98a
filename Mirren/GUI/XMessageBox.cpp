// The message box's entry point, and the shower through which choice boxes use it.
#include "Mirren/GUI/XMessageBox.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/XDialogTemplate.h"
#include "Platform/Focus.h"
#include "Platform/MessageBox.h"

#include <cstring>
#include <memory>
#include <new>

namespace Mirren::GUI
{

namespace
{

// Equal to the answer of a Cancel button, so to the caller running out of memory looks like a
// cancelled box.
constexpr int kNoMemoryResult = 2;

class CXMessageBoxShower : public IMessageBoxShower
{
public:
    int Show(Platform::WindowHandle owner, const char* text, const char* caption,
        std::uint32_t flags, const CMessageBoxParameters& parameters) override
    {
        MessageBoxParams params;
        static_assert(sizeof params.customCaptions >= sizeof parameters.customButtons);
        // The whole array is copied, and the assertion above keeps the copy inside the destination
        // at compile time.
        std::memcpy(params.customCaptions, parameters.customButtons,
            sizeof parameters.customButtons);
        // Captions that fill the array without a terminator are cut here, so later reads stop
        // inside it.
        params.customCaptions[MessageBoxParams::kTextBytes - 1] = '\0';
        if (parameters.closeAfterSeconds > 0)
            params.closeAfterSeconds = parameters.closeAfterSeconds;
        // The default button travels in the flags' default-button bits.
        if (parameters.defaultButton > 0)
        {
            // The old bits must go first, or the OR would mix two indexes. Index 2 becomes 2 << 8
            // = 512, and the final mask keeps a large index out of the neighbouring flags. Index 0
            // leaves the caller's bits as they are.
            flags &= ~XMessageBoxFlags::kDefaultButtonMask;
            flags |= (static_cast<std::uint32_t>(parameters.defaultButton)
                         << XMessageBoxFlags::kDefaultButtonShift) &
                     XMessageBoxFlags::kDefaultButtonMask;
        }
        return ShowMessageBox(owner, text, caption, flags, &params);
    }
};

} // namespace

int ShowMessageBox(Platform::WindowHandle owner, const char* text, const char* caption,
    std::uint32_t flags, const MessageBoxParams* params)
{
    // Declared first so that it is destroyed last: it spans the system box, the construction and
    // the whole run of the box.
    const CDpiUnawareScope unaware;
    // This path returns before params is looked at, so custom captions and timers have no effect
    // on it.
    if ((flags & XMessageBoxFlags::kIconMask) == XMessageBoxFlags::kErrorIcon &&
        (flags & XMessageBoxFlags::kSystemModal) != 0)
        return Platform::MessageBox(owner, text, caption, flags);
    if (owner == Platform::kNoWindow)
        owner = Platform::GetLastActivePopup(Platform::GetActiveWindow());
    std::unique_ptr<CXDialogTemplate> box;
    try
    {
        const MessageBoxParams plain;
        box = std::make_unique<CXDialogTemplate>(owner, text, caption, flags,
            params != nullptr ? *params : plain);
    }
    catch (const std::bad_alloc&)
    {
        return kNoMemoryResult;
    }
    // Sounded after construction, so a box that ran out of memory stays silent, and before Run,
    // which returns only with the answer.
    if ((flags & XMessageBoxFlags::kNoBeep) == 0)
        Platform::MessageBeep(flags & XMessageBoxFlags::kIconMask);
    return box->Run();
}

IMessageBoxShower& GetMessageBoxShower()
{
    // Built on the first call and shared by later ones; it holds no state between boxes.
    static CXMessageBoxShower shower;
    return shower;
}

int ShowChoiceBox(const CChoiceBoxRequest& request)
{
    return ShowChoiceBox(request, GetMessageBoxShower());
}

} // namespace Mirren::GUI
