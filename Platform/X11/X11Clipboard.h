// Inside the X11 backend: the system clipboard's store, which exchanges Unicode text with other
// programs through the CLIPBOARD selection and keeps everything else in process.
#pragma once

#include "Mirren/System/ClipboardStore.h"

namespace Platform::X11
{

// Passes every call to the in-process store. A change that leaves Unicode text takes the
// selection when the store is closed; while another program holds the selection, Unicode text is
// asked of it (on the GUI thread; other threads read the in-process text).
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
    CX11ClipboardStore();

    Mirren::System::IClipboardStore& inner;
    // The sequence number when the store was last opened.
    std::uint32_t openedSequence = 0;
};

} // namespace Platform::X11
