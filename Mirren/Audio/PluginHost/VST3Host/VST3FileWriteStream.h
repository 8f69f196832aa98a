// A file written for a hosted VST3 plug-in's stream users (the preset file writer, the plug-in's
// own getState) where every failure counts: each write, the flush to the disk and the close.
#pragma once

#include <base/source/fobject.h>
#include <pluginterfaces/base/ibstream.h>

namespace Mirren::Audio::VST3Host
{

// Reference counted (starts at 1). Not RT: every call is a system call on the file. A failed
// write or seek is answered as such and also remembered, so that Close reports it even when the
// writer above ignored the answer.
class CVST3FileWriteStream final : public Steinberg::FObject, public Steinberg::IBStream
{
public:
    // Creates or empties the file at path (a system path) with mode 0666 less the umask. Null when
    // it cannot be opened.
    [[nodiscard]] static CVST3FileWriteStream* Create(const char* path);

    // Flushes the file to the disk and closes it. True only when that and every earlier call on
    // the file succeeded; false when already closed.
    [[nodiscard]] bool Close();

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    // Writes all of buffer or answers kResultFalse with the count written before the failure.
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    OBJ_METHODS(CVST3FileWriteStream, Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)
    DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::IBStream)
    END_DEFINE_INTERFACES(Steinberg::FObject)

private:
    explicit CVST3FileWriteStream(int descriptor) : descriptor(descriptor) {}
    // Closes a file still open; the failure then goes unreported, as nobody asked.
    ~CVST3FileWriteStream() override;

    int descriptor;
    bool hasFailed = false;
};

} // namespace Mirren::Audio::VST3Host
