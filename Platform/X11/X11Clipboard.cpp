// The system clipboard's store on X11, and the backend's side of the CLIPBOARD selection:
// taking it, serving other programs' requests, and asking its holder for text. The clipboard
// keeps text as UTF-8 under the Unicode text format; other programs get it as UTF-8, Latin-1 or
// either (TEXT), with line feeds for line ends, and give it as UTF-8 or Latin-1, in one piece or
// in pieces (INCR).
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

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

namespace Platform::X11
{

namespace X11ClipboardDetail
{

// How long a paste waits for the program holding the selection, for its answer and for each
// piece of a text it hands over in pieces.
constexpr int kSelectionWaitMs = 2'000;
// The largest text a paste takes from another program.
constexpr std::size_t kMaxTransferBytes = 4 * 1024 * 1024;
// A text served in one property at most this large; a larger one goes in pieces of this size.
constexpr long kMaxPieceBytes = 64 * 1024;
// An incremental transfer whose requestor stopped taking pieces is forgotten after this long.
constexpr std::int64_t kTransferLifeMs = 30'000;

using Mirren::System::kUnicodeTextClipboardFormat;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until the server sends something or the clock reaches endMs; false once it has.
bool WaitForServer(Display* display, std::int64_t endMs)
{
    const std::int64_t left = endMs - NowMs();
    if (left <= 0)
        return false;
    pollfd polled{ConnectionNumber(display), POLLIN, 0};
    poll(&polled, 1, static_cast<int>(left));
    return true;
}

// The bytes of one piece of a text served in pieces, and the most served in one property.
long GetPieceBytes(Display* display)
{
    return std::min<long>(kMaxPieceBytes, XMaxRequestSize(display) * 4 - 64);
}

// The clipboard keeps text as UTF-8 with its terminating zero: the text up to the first zero.
std::string ReadBlockText(const Mirren::System::CClipboardBlock& block)
{
    const auto* const bytes = static_cast<const char*>(block.GetData());
    const void* const end = std::memchr(bytes, 0, block.GetSize());
    return std::string(bytes, end != nullptr ? static_cast<const char*>(end) - bytes
                                             : block.GetSize());
}

std::shared_ptr<const Mirren::System::CClipboardBlock> MakeTextBlock(const std::string& text)
{
    return Mirren::System::CClipboardBlock::Make(text.c_str(), text.size() + 1);
}

// Other programs on this desktop end lines with a line feed alone.
std::string ToLineFeeds(const std::string& text)
{
    std::string fed;
    fed.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] != '\r' || at + 1 >= text.size() || text[at + 1] != '\n')
            fed += text[at];
    return fed;
}

// Latin-1 of the text; a character Latin-1 lacks becomes '?'. isWhole tells whether none did.
std::string ToLatin1(const std::string& text, bool& isWhole)
{
    const std::u16string units = Mirren::System::UTF8ToUTF16(text);
    std::string latin;
    latin.reserve(units.size());
    isWhole = true;
    for (const char16_t unit : units)
    {
        // The second half of a pair was counted with the first.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            continue;
        isWhole = isWhole && unit < 0x100;
        latin += unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    return latin;
}

std::string FromLatin1(const std::string& latin)
{
    std::u16string units;
    units.reserve(latin.size());
    for (const char byte : latin)
        units += static_cast<char16_t>(static_cast<unsigned char>(byte));
    return Mirren::System::UTF16ToUTF8(units);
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
    std::string bytes;
    XAtom type = 0;
    SelectionAnswer answer = AskSelection(utf8String, bytes, type);
    // A program that offers no UTF-8 may still give Latin-1.
    if (answer == SelectionAnswer::Refused)
        answer = AskSelection(XA_STRING, bytes, type);
    if (answer != SelectionAnswer::Given)
        return false;
    // The text ends at a zero, as the clipboard's own does.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    text = type == XA_STRING ? FromLatin1(bytes) : std::move(bytes);
    return true;
}

CX11Backend::SelectionAnswer CX11Backend::AskSelection(XAtom target, std::string& bytes,
                                                       XAtom& type)
{
    XDeleteProperty(display, selectionWindow, transferAtom);
    XConvertSelection(display, clipboardAtom, target, transferAtom, selectionWindow, CurrentTime);
    XFlush(display);
    const std::int64_t end = NowMs() + kSelectionWaitMs;
    XEvent event;
    // Other events stay queued for the next round; only the answer is taken here (an answer to
    // an earlier question that timed out is passed over).
    while (!XCheckTypedWindowEvent(display, selectionWindow, SelectionNotify, &event) ||
           event.xselection.target != target)
        if (!WaitForServer(display, end))
            return SelectionAnswer::Missing;
    if (event.xselection.property == None)
        return SelectionAnswer::Refused;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool isRead =
        XGetWindowProperty(display, selectionWindow, transferAtom, 0, kMaxTransferBytes / 4, True,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr;
    const bool isIncremental = isRead && type == incrAtom;
    const bool isText = isRead && format == 8 && after == 0 && IsTextType(type);
    if (isText)
        bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    if (isIncremental)
    {
        // The holder announced pieces: each follows when the last was taken (deleted above).
        const bool isWhole = ReadIncrementally(bytes, type);
        return isWhole ? SelectionAnswer::Given : SelectionAnswer::Missing;
    }
    return isText ? SelectionAnswer::Given : SelectionAnswer::Refused;
}

bool CX11Backend::ReadIncrementally(std::string& bytes, XAtom& type)
{
    bytes.clear();
    std::int64_t end = NowMs() + kSelectionWaitMs;
    while (true)
    {
        XEvent event;
        if (!XCheckTypedWindowEvent(display, selectionWindow, PropertyNotify, &event))
        {
            if (!WaitForServer(display, end))
                return false;
            continue;
        }
        if (event.xproperty.atom != transferAtom || event.xproperty.state != PropertyNewValue)
            continue;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const long room = static_cast<long>((kMaxTransferBytes - bytes.size()) / 4 + 1);
        const bool isRead =
            XGetWindowProperty(display, selectionWindow, transferAtom, 0, room, True,
                               AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success;
        // A change already taken (the announcement, a piece read at an earlier change) finds
        // the property gone.
        if (isRead && type == None)
        {
            if (data != nullptr)
                XFree(data);
            continue;
        }
        const bool isPiece = isRead && format == 8 && after == 0 &&
                             bytes.size() + count <= kMaxTransferBytes && IsTextType(type);
        if (isPiece)
            bytes.append(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
        if (!isPiece)
            return false;
        // An empty piece ends the text.
        if (count == 0)
            return true;
        end = NowMs() + kSelectionWaitMs;
    }
}

bool CX11Backend::IsTextType(XAtom type) const
{
    return type == utf8String || type == plainUtf8Atom || type == XA_STRING;
}

bool CX11Backend::RenderSelection(XAtom target, std::string& bytes, XAtom& type)
{
    std::string text;
    {
        const std::lock_guard lock(clipboardMutex);
        text = ToLineFeeds(clipboardText);
    }
    bool isLatin1 = true;
    if (target == utf8String || target == plainUtf8Atom)
    {
        bytes = std::move(text);
        type = target;
    }
    else if (target == XA_STRING)
    {
        bytes = ToLatin1(text, isLatin1);
        type = XA_STRING;
    }
    else if (target == textAtom)
    {
        // The holder chooses the encoding: Latin-1 where it holds the whole text, else UTF-8.
        bytes = ToLatin1(text, isLatin1);
        type = XA_STRING;
        if (!isLatin1)
        {
            bytes = std::move(text);
            type = utf8String;
        }
    }
    else
        return false;
    return true;
}

bool CX11Backend::DeliverSelection(XWindowId requestor, XAtom property, XAtom type,
                                   std::string bytes)
{
    if (static_cast<long>(bytes.size()) <= GetPieceBytes(display))
    {
        XChangeProperty(display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        return true;
    }
    // The requestor deletes the property after each piece: its window's property changes are
    // asked for, beside what we asked of it before.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, requestor, &attributes))
        return false;
    XSelectInput(display, requestor, attributes.your_event_mask | PropertyChangeMask);
    const long size = static_cast<long>(bytes.size());
    XChangeProperty(display, requestor, property, incrAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    selectionTransfers.push_back(CSelectionTransfer{requestor, property, type, std::move(bytes), 0,
                                                    attributes.your_event_mask, NowMs()});
    return true;
}

void CX11Backend::ContinueSelectionTransfer(const XEvent& event)
{
    const auto transfer = std::find_if(
        selectionTransfers.begin(), selectionTransfers.end(),
        [&event](const CSelectionTransfer& t)
        { return t.requestor == event.xproperty.window && t.property == event.xproperty.atom; });
    if (transfer == selectionTransfers.end())
        return;
    const std::size_t piece = std::min(transfer->bytes.size() - transfer->sent,
                                       static_cast<std::size_t>(GetPieceBytes(display)));
    // The last piece is empty.
    XChangeProperty(display, transfer->requestor, transfer->property, transfer->type, 8,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer->bytes.data() + transfer->sent),
                    static_cast<int>(piece));
    transfer->sent += piece;
    if (piece == 0)
    {
        XSelectInput(display, transfer->requestor, transfer->previousMask);
        selectionTransfers.erase(transfer);
    }
    XFlush(display);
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
    // Transfers whose requestor went away are dropped.
    const std::int64_t now = NowMs();
    std::erase_if(selectionTransfers, [now](const CSelectionTransfer& transfer)
                  { return now - transfer.startedMs > kTransferLifeMs; });
    std::string bytes;
    XAtom type = 0;
    if (request.selection == clipboardAtom && request.owner == selectionWindow)
    {
        if (request.target == targetsAtom)
        {
            const Atom targets[] = {targetsAtom, utf8String, plainUtf8Atom, XA_STRING, textAtom};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets),
                            static_cast<int>(std::size(targets)));
            answer.xselection.property = property;
        }
        else if (RenderSelection(request.target, bytes, type) &&
                 DeliverSelection(request.requestor, property, type, std::move(bytes)))
            answer.xselection.property = property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &answer);
    XFlush(display);
}

} // namespace Platform::X11
