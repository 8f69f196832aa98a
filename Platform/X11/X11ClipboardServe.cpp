// The backend's side of the CLIPBOARD selection towards other programs: what the product copied
// served as the targets they ask for. Text goes as UTF-8, Latin-1 or either (TEXT), with line
// feeds for line ends; each format the product registered by name goes as a target of that name
// with the clipboard's bytes, so that another process of the product pastes it. What exceeds one
// request goes in pieces (INCR).
#include "Platform/X11/X11Backend.h"
#include "Platform/X11/X11ClipboardDetail.h"

#include "Mirren/System/UTF8.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace Platform::X11
{

namespace X11ClipboardServeDetail
{

// A text served in one property at most this large; a larger one goes in pieces of this size.
constexpr long kMaxPieceBytes = 64 * 1024;
// An incremental transfer whose requestor stopped taking pieces is forgotten after this long.
constexpr std::int64_t kTransferLifeMs = 30'000;

using X11ClipboardDetail::NowMs;

// The bytes of one piece of a text served in pieces, and the most served in one property.
long GetPieceBytes(Display* display)
{
    return std::min<long>(kMaxPieceBytes, XMaxRequestSize(display) * 4 - 64);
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

} // namespace X11ClipboardServeDetail

using namespace X11ClipboardServeDetail;

bool CX11Backend::RenderSelection(XAtom target, std::string& bytes, XAtom& type)
{
    std::string text;
    {
        const std::lock_guard lock(clipboardMutex);
        // A format of the product's own, under its name.
        const auto format = std::find(servedFormatAtoms.begin(), servedFormatAtoms.end(), target);
        const auto at = static_cast<std::size_t>(format - servedFormatAtoms.begin());
        if (format != servedFormatAtoms.end() && at < clipboardOffer.formats.size())
        {
            bytes = clipboardOffer.formats[at].second;
            type = target;
            return true;
        }
        if (!clipboardOffer.hasText)
            return false;
        text = ToLineFeeds(clipboardOffer.text);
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
            std::vector<Atom> targets = {targetsAtom};
            {
                const std::lock_guard lock(clipboardMutex);
                if (clipboardOffer.hasText)
                    targets.insert(targets.end(),
                                   {utf8String, plainUtf8Atom, XA_STRING, textAtom});
                targets.insert(targets.end(), servedFormatAtoms.begin(), servedFormatAtoms.end());
            }
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets.data()),
                            static_cast<int>(targets.size()));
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
