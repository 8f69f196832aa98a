// The system clipboard's store on X11, and the backend's side of the CLIPBOARD selection:
// taking it, serving other programs' requests, and asking its holder for text.
#include "Platform/X11/X11Clipboard.h"

#include "Platform/ThreadQueue.h"
#include "Platform/X11/X11Backend.h"

#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardBlock.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Mirren/System/UTF8.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace Platform::X11
{

namespace X11ClipboardDetail
{

// How long a paste waits for the program holding the selection.
constexpr int kSelectionWaitMs = 2'000;
// Larger text would need the incremental transfer, which is not offered.
constexpr long kMaxTransferBytes = 4 * 1024 * 1024;

using Mirren::System::kUnicodeTextClipboardFormat;

// Unicode text of a block: UTF-16 units up to the first zero.
std::string ReadBlockText(const Mirren::System::CClipboardBlock& block)
{
    const auto* const units = static_cast<const char16_t*>(block.GetData());
    std::size_t count = 0;
    while (count < block.GetSize() / 2 && units[count] != 0)
        ++count;
    return Mirren::System::UTF16ToUTF8(std::u16string_view(units, count));
}

std::shared_ptr<const Mirren::System::CClipboardBlock> MakeTextBlock(const std::string& text)
{
    std::u16string units = Mirren::System::UTF8ToUTF16(text);
    units.push_back(0);
    return Mirren::System::CClipboardBlock::Make(units.data(), units.size() * 2);
}

} // namespace X11ClipboardDetail

using namespace X11ClipboardDetail;

CX11ClipboardStore& CX11ClipboardStore::Get()
{
    // Never destroyed: the system clipboard may use it during static destruction.
    static CX11ClipboardStore* const store = new CX11ClipboardStore();
    return *store;
}

CX11ClipboardStore::CX11ClipboardStore() : inner(Mirren::System::GetInProcessClipboardStore()) {}

bool CX11ClipboardStore::Open(const void* owner)
{
    if (!inner.Open(owner))
        return false;
    openedSequence = inner.GetSequenceNumber();
    return true;
}

bool CX11ClipboardStore::Close(const void* owner)
{
    CX11Backend* const backend = GetOpenBackend();
    if (backend != nullptr && inner.GetSequenceNumber() != openedSequence)
        if (const auto block = inner.GetData(owner, kUnicodeTextClipboardFormat))
            backend->OwnClipboard(ReadBlockText(*block));
    return inner.Close(owner);
}

bool CX11ClipboardStore::Empty(const void* owner)
{
    return inner.Empty(owner);
}

bool CX11ClipboardStore::SetData(const void* owner, unsigned format,
                                 std::shared_ptr<const Mirren::System::CClipboardBlock> block)
{
    return inner.SetData(owner, format, std::move(block));
}

std::shared_ptr<const Mirren::System::CClipboardBlock>
CX11ClipboardStore::GetData(const void* owner, unsigned format) const
{
    CX11Backend* const backend = GetOpenBackend();
    std::string text;
    if (format == kUnicodeTextClipboardFormat && backend != nullptr &&
        backend->IsClipboardElsewhere())
        return backend->AskClipboardText(text) ? MakeTextBlock(text) : nullptr;
    return inner.GetData(owner, format);
}

unsigned CX11ClipboardStore::GetNextFormat(const void* owner, unsigned format) const
{
    return inner.GetNextFormat(owner, format);
}

bool CX11ClipboardStore::IsFormatAvailable(unsigned format) const
{
    CX11Backend* const backend = GetOpenBackend();
    if (format == kUnicodeTextClipboardFormat && backend != nullptr &&
        backend->IsClipboardElsewhere())
        return true;
    return inner.IsFormatAvailable(format);
}

std::uint32_t CX11ClipboardStore::GetSequenceNumber() const
{
    return inner.GetSequenceNumber();
}

void CX11Backend::OwnClipboard(std::string text)
{
    {
        const std::lock_guard lock(clipboardMutex);
        clipboardText = std::move(text);
        isClipboardPending = true;
    }
    if (IsGuiThread())
        TakePendingClipboard();
    else if (const std::shared_ptr<CThreadQueue> queue = guiQueue.lock())
        queue->Wake();
}

void CX11Backend::TakePendingClipboard()
{
    if (!IsGuiThread())
        return;
    {
        const std::lock_guard lock(clipboardMutex);
        if (!isClipboardPending)
            return;
        isClipboardPending = false;
    }
    XSetSelectionOwner(display, clipboardAtom, selectionWindow, CurrentTime);
    XFlush(display);
}

bool CX11Backend::IsClipboardElsewhere()
{
    if (!IsGuiThread())
        return false;
    const Window owner = XGetSelectionOwner(display, clipboardAtom);
    return owner != None && owner != selectionWindow;
}

bool CX11Backend::AskClipboardText(std::string& text)
{
    if (!IsGuiThread())
        return false;
    XDeleteProperty(display, selectionWindow, transferAtom);
    XConvertSelection(display, clipboardAtom, utf8String, transferAtom, selectionWindow,
                      CurrentTime);
    XFlush(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSelectionWaitMs);
    XEvent event;
    // Other events stay queued for the next round; only the answer is taken here.
    while (!XCheckTypedWindowEvent(display, selectionWindow, SelectionNotify, &event))
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return false;
        pollfd polled{ConnectionNumber(display), POLLIN, 0};
        poll(&polled, 1, static_cast<int>(left));
    }
    if (event.xselection.property == None)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool isRead =
        XGetWindowProperty(display, selectionWindow, transferAtom, 0, kMaxTransferBytes / 4, True,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8 && type == utf8String;
    if (isRead)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return isRead;
}

void CX11Backend::ServeSelectionRequest(const XEvent& event)
{
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent answer{};
    answer.xselection.type = SelectionNotify;
    answer.xselection.requestor = request.requestor;
    answer.xselection.selection = request.selection;
    answer.xselection.target = request.target;
    answer.xselection.time = request.time;
    // Clients older than the conventions name no property: the target stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    answer.xselection.property = None;
    if (request.selection == clipboardAtom && request.owner == selectionWindow)
    {
        if (request.target == targetsAtom)
        {
            const Atom targets[] = {targetsAtom, utf8String};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 2);
            answer.xselection.property = property;
        }
        else if (request.target == utf8String)
        {
            std::string text;
            {
                const std::lock_guard lock(clipboardMutex);
                text = clipboardText;
            }
            XChangeProperty(display, request.requestor, property, utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
            answer.xselection.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &answer);
    XFlush(display);
}

} // namespace Platform::X11
