// The system clipboard's store on X11, and the backend's side of the CLIPBOARD selection:
// taking it, giving up the product's copy when another program takes it, and asking its holder
// for its targets, its text and the data of a format. The clipboard keeps text as UTF-8 under the
// Unicode text format; other programs give it as UTF-8 or Latin-1, in one piece or in pieces
// (INCR), and what they give is made valid UTF-8 here. Serving other programs is in
// X11ClipboardServe.cpp.
#include "Platform/X11/X11Clipboard.h"

#include "Platform/CodePoints.h"
#include "Platform/ThreadQueue.h"
#include "Platform/X11/X11ClipboardDetail.h"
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

using Mirren::System::kUnicodeTextClipboardFormat;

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

// The clipboard keeps text as UTF-8 with its terminating zero: the text up to the first zero.
std::string ReadBlockText(const Mirren::System::CClipboardBlock& block)
{
    const auto* const bytes = static_cast<const char*>(block.GetData());
    const void* const end = std::memchr(bytes, 0, block.GetSize());
    return std::string(bytes, end != nullptr ? static_cast<const char*>(end) - bytes
                                             : block.GetSize());
}

std::shared_ptr<const Mirren::System::CClipboardBlock> MakeBlock(const std::string& bytes,
                                                                 bool isText)
{
    return Mirren::System::CClipboardBlock::Make(bytes.c_str(), bytes.size() + (isText ? 1 : 0));
}

std::string FromLatin1(const std::string& latin)
{
    std::u16string units;
    units.reserve(latin.size());
    for (const char byte : latin)
        units += static_cast<char16_t>(static_cast<unsigned char>(byte));
    return Mirren::System::UTF16ToUTF8(units);
}

// Targets of the conventions' own that are no format of the clipboard's.
bool IsProtocolTarget(const std::string& name)
{
    static const char* const kProtocol[] = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS",
                                            "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY"};
    return std::any_of(std::begin(kProtocol), std::end(kProtocol),
                       [&name](const char* protocol) { return name == protocol; });
}

bool IsTextTarget(const std::string& name)
{
    return name == "UTF8_STRING" || name == "text/plain;charset=utf-8" || name == "STRING" ||
           name == "TEXT";
}

// What the store holds, to be served: its text and its formats registered by name.
CX11Backend::CClipboardOffer MakeOffer(const void* owner, Mirren::System::IClipboardStore& store)
{
    CX11Backend::CClipboardOffer offer;
    offer.sequence = store.GetSequenceNumber();
    for (unsigned format = store.GetNextFormat(owner, Mirren::System::kNoClipboardFormat);
         format != Mirren::System::kNoClipboardFormat; format = store.GetNextFormat(owner, format))
    {
        const auto block = store.GetData(owner, format);
        if (block == nullptr)
            continue;
        if (format == kUnicodeTextClipboardFormat)
        {
            offer.hasText = true;
            offer.text = ReadBlockText(*block);
            continue;
        }
        char name[Mirren::System::kClipboardFormatNameBytes] = {};
        Mirren::System::GetClipboardFormatName(format, name, sizeof name);
        if (format >= Mirren::System::kFirstRegisteredClipboardFormat && name[0] != '\0' &&
            !IsProtocolTarget(name) && !IsTextTarget(name))
            offer.formats.emplace_back(
                name, std::string(static_cast<const char*>(block->GetData()), block->GetSize()));
    }
    return offer;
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
    const std::lock_guard lock(foreignMutex);
    foreign = {};
    return true;
}

bool CX11ClipboardStore::Close(const void* owner)
{
    CX11Backend* const backend = GetOpenBackend();
    if (backend != nullptr && inner.GetSequenceNumber() != openedSequence)
        backend->OwnClipboard(MakeOffer(owner, inner));
    {
        const std::lock_guard lock(foreignMutex);
        foreign = {};
    }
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

std::vector<unsigned> CX11ClipboardStore::GetForeignFormats(bool isKept) const
{
    if (isKept)
    {
        const std::lock_guard lock(foreignMutex);
        if (foreign.isKnown)
            return foreign.formats;
    }
    std::vector<unsigned> formats;
    CX11Backend* const backend = GetOpenBackend();
    std::vector<std::string> names;
    // A holder that names no targets may still give text.
    if (backend == nullptr || !backend->AskClipboardTargets(names))
        names = {"UTF8_STRING"};
    bool hasText = false;
    for (const std::string& name : names)
    {
        if (IsTextTarget(name))
        {
            hasText = true;
            continue;
        }
        if (IsProtocolTarget(name))
            continue;
        const unsigned format = Mirren::System::GetClipboardFormatId(name.c_str());
        if (format >= Mirren::System::kFirstRegisteredClipboardFormat &&
            std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    }
    if (hasText)
        formats.insert(formats.begin(), kUnicodeTextClipboardFormat);
    if (isKept)
    {
        const std::lock_guard lock(foreignMutex);
        foreign = {true, formats};
    }
    return formats;
}

std::shared_ptr<const Mirren::System::CClipboardBlock>
CX11ClipboardStore::GetData(const void* owner, unsigned format) const
{
    CX11Backend* const backend = GetOpenBackend();
    if (backend == nullptr || !backend->IsClipboardElsewhere())
        return inner.GetData(owner, format);
    std::string bytes;
    if (format == kUnicodeTextClipboardFormat)
        return backend->AskClipboardText(bytes) ? MakeBlock(bytes, true) : nullptr;
    if (format < Mirren::System::kFirstRegisteredClipboardFormat)
        return nullptr;
    char name[Mirren::System::kClipboardFormatNameBytes] = {};
    Mirren::System::GetClipboardFormatName(format, name, sizeof name);
    return name[0] != '\0' && backend->AskClipboardData(name, bytes) ? MakeBlock(bytes, false)
                                                                      : nullptr;
}

unsigned CX11ClipboardStore::GetNextFormat(const void* owner, unsigned format) const
{
    CX11Backend* const backend = GetOpenBackend();
    if (backend == nullptr || !backend->IsClipboardElsewhere())
        return inner.GetNextFormat(owner, format);
    const std::vector<unsigned> formats = GetForeignFormats(true);
    if (format == Mirren::System::kNoClipboardFormat)
        return formats.empty() ? Mirren::System::kNoClipboardFormat : formats.front();
    const auto at = std::find(formats.begin(), formats.end(), format);
    return at == formats.end() || at + 1 == formats.end() ? Mirren::System::kNoClipboardFormat
                                                          : *(at + 1);
}

bool CX11ClipboardStore::IsFormatAvailable(unsigned format) const
{
    CX11Backend* const backend = GetOpenBackend();
    if (backend == nullptr || !backend->IsClipboardElsewhere())
        return inner.IsFormatAvailable(format);
    // Asked without an opening: what the holder offers now.
    const std::vector<unsigned> formats = GetForeignFormats(false);
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

std::uint32_t CX11ClipboardStore::GetSequenceNumber() const
{
    return inner.GetSequenceNumber();
}

void CX11Backend::OwnClipboard(CClipboardOffer offer)
{
    {
        const std::lock_guard lock(clipboardMutex);
        clipboardOffer = std::move(offer);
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
    if (isClipboardLossPending)
        LoseClipboard();
    bool isEmpty = false;
    {
        const std::lock_guard lock(clipboardMutex);
        if (!isClipboardPending)
            return;
        isClipboardPending = false;
        isEmpty = !clipboardOffer.hasText && clipboardOffer.formats.empty();
        servedFormatAtoms.clear();
        for (const auto& [name, bytes] : clipboardOffer.formats)
            servedFormatAtoms.push_back(XInternAtom(display, name.c_str(), False));
    }
    // An emptied clipboard offers nothing: the selection is given up, when it is still ours.
    if (!isEmpty)
        XSetSelectionOwner(display, clipboardAtom, selectionWindow, CurrentTime);
    else if (XGetSelectionOwner(display, clipboardAtom) == selectionWindow)
        XSetSelectionOwner(display, clipboardAtom, None, CurrentTime);
    XFlush(display);
}

void CX11Backend::LoseClipboard()
{
    // The loss told of a giving up of ours that a newer copy of ours already followed.
    if (XGetSelectionOwner(display, clipboardAtom) == selectionWindow)
    {
        isClipboardLossPending = false;
        return;
    }
    std::uint32_t served = 0;
    {
        const std::lock_guard lock(clipboardMutex);
        // A newer copy is on its way to the selection: it stays.
        if (isClipboardPending)
        {
            isClipboardLossPending = false;
            return;
        }
        served = clipboardOffer.sequence;
    }
    Mirren::System::IClipboardStore& store = Mirren::System::GetInProcessClipboardStore();
    isClipboardLossPending = false;
    if (store.GetSequenceNumber() != served)
        return;
    if (!store.Open(this))
    {
        isClipboardLossPending = true;
        return;
    }
    if (store.GetSequenceNumber() == served)
        (void)store.Empty(this);
    store.Close(this);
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
    // What another program calls UTF-8 may not be: no text that is not leaves this border.
    text = type == XA_STRING ? FromLatin1(bytes) : MakeValidUtf8(bytes);
    return true;
}

bool CX11Backend::AskClipboardTargets(std::vector<std::string>& names)
{
    if (!IsGuiThread())
        return false;
    XEvent event;
    XDeleteProperty(display, selectionWindow, transferAtom);
    if (!AwaitSelection(targetsAtom, event) || event.xselection.property == None)
        return false;
    XAtom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool isRead =
        XGetWindowProperty(display, selectionWindow, transferAtom, 0, 4096, True, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32;
    names.clear();
    if (isRead)
    {
        // Format 32 properties come as longs.
        const auto* const atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long at = 0; at < count; ++at)
        {
            char* const name = atoms[at] != None ? XGetAtomName(display, atoms[at]) : nullptr;
            if (name != nullptr)
            {
                names.emplace_back(name);
                XFree(name);
            }
        }
    }
    if (data != nullptr)
        XFree(data);
    return isRead;
}

bool CX11Backend::AskClipboardData(const std::string& name, std::string& bytes)
{
    if (!IsGuiThread())
        return false;
    // A target nobody ever named is offered by nobody.
    const XAtom target = XInternAtom(display, name.c_str(), True);
    XAtom type = 0;
    return target != None && AskSelection(target, bytes, type) == SelectionAnswer::Given;
}

bool CX11Backend::AwaitSelection(XAtom target, XEvent& answer)
{
    XConvertSelection(display, clipboardAtom, target, transferAtom, selectionWindow, CurrentTime);
    XFlush(display);
    const std::int64_t end = NowMs() + kSelectionWaitMs;
    // Other events stay queued for the next round; only the answer is taken here (an answer to
    // an earlier question that timed out is passed over).
    while (!XCheckTypedWindowEvent(display, selectionWindow, SelectionNotify, &answer) ||
           answer.xselection.target != target)
        if (!WaitForServer(display, end))
            return false;
    return true;
}

CX11Backend::SelectionAnswer CX11Backend::AskSelection(XAtom target, std::string& bytes,
                                                       XAtom& type)
{
    XDeleteProperty(display, selectionWindow, transferAtom);
    XEvent event;
    if (!AwaitSelection(target, event))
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
    const bool isTaken = isRead && format == 8 && after == 0 && IsAnswerType(target, type);
    if (isTaken)
        bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    if (isIncremental)
    {
        // The holder announced pieces: each follows when the last was taken (deleted above).
        const bool isWhole = ReadIncrementally(target, bytes, type);
        return isWhole ? SelectionAnswer::Given : SelectionAnswer::Missing;
    }
    return isTaken ? SelectionAnswer::Given : SelectionAnswer::Refused;
}

bool CX11Backend::ReadIncrementally(XAtom target, std::string& bytes, XAtom& type)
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
                             bytes.size() + count <= kMaxTransferBytes &&
                             IsAnswerType(target, type);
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

bool CX11Backend::IsAnswerType(XAtom target, XAtom type) const
{
    if (target == utf8String || target == plainUtf8Atom || target == XA_STRING ||
        target == textAtom)
        return IsTextType(type);
    return type != None && type != incrAtom;
}

} // namespace Platform::X11
