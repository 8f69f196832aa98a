// Inside the X11 backend: the system clipboard's store, which exchanges its formats with other
// programs through the CLIPBOARD selection: Unicode text as the text targets, every format
// registered by name as a target of that name; everything is kept in process as well.
#pragma once

#include "Mirren/System/ClipboardStore.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Platform::X11
{

// Passes every call to the in-process store. A change takes the selection for what the store
// then holds when the store is closed; while another program holds the selection, the formats
// are those it offers, and their data is asked of it (on the GUI thread; other threads read the
// in-process store).
class CX11ClipboardStore : public Mirren::System::IClipboardStore
{
public:
    // The one store, installed as the system clipboard's when that is not built yet.
    static CX11ClipboardStore& Get();

    bool Open(const void* owner) override;
    bool Close(const void* owner) override;
    bool Empty(const void* owner) override;
    bool SetData(const void* owner, unsigned format,
                 std::shared_ptr<const Mirren::System::CClipboardBlock> block) override;
    std::shared_ptr<const Mirren::System::CClipboardBlock> GetData(const void* owner,
                                                                   unsigned format) const override;
    unsigned GetNextFormat(const void* owner, unsigned format) const override;
    bool IsFormatAvailable(unsigned format) const override;
    std::uint32_t GetSequenceNumber() const override;

private:
    // The formats another program offers, in the order of its targets: Unicode text first
    // when it offers text.
    struct CForeignFormats
    {
        bool isKnown = false;
        std::vector<unsigned> formats;
    };

    CX11ClipboardStore();
    // What the holder offers; with isKept asked once an opening (the answer kept until the
    // store is closed).
    [[nodiscard]] std::vector<unsigned> GetForeignFormats(bool isKept) const;

    Mirren::System::IClipboardStore& inner;
    // The sequence number when the store was last opened.
    std::uint32_t openedSequence = 0;
    mutable std::mutex foreignMutex;
    mutable CForeignFormats foreign;
};

} // namespace Platform::X11
