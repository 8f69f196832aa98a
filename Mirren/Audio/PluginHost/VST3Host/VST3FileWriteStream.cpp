// The checked file stream: a POSIX descriptor written in full or reported as failed.
#include "Mirren/Audio/PluginHost/VST3Host/VST3FileWriteStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Mirren::Audio::VST3Host
{

// Backs a plug-in stream with a POSIX descriptor and keeps account of failures until the file is
// closed. Create opens the file and hands the descriptor to a new object, which owns it from then
// on. Writes and seeks that fail set a flag that nothing clears, and Close combines that flag with
// the results of the flush and the close into one answer. A descriptor of -1 marks a closed
// stream, on which the stream calls answer kInvalidArgument.
CVST3FileWriteStream* CVST3FileWriteStream::Create(const char* path)
{
    const int descriptor = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    return new CVST3FileWriteStream(descriptor);
}

CVST3FileWriteStream::~CVST3FileWriteStream()
{
    // Skipped after Close, since the number may by then belong to another file opened in the
    // process.
    if (descriptor >= 0)
        ::close(descriptor);
}

bool CVST3FileWriteStream::Close()
{
    if (descriptor < 0)
        return false;
    // Kept in its own variable so that a failed flush does not skip the close below, which would
    // leak the descriptor.
    const bool isFlushed = ::fsync(descriptor) == 0;
    // The descriptor is gone whatever close answers, EINTR included.
    const bool isClosed = ::close(descriptor) == 0;
    descriptor = -1;
    return isFlushed && isClosed && !hasFailed;
}

Steinberg::tresult PLUGIN_API CVST3FileWriteStream::read(void* buffer, Steinberg::int32 numBytes,
                                                         Steinberg::int32* numBytesRead)
{
    // Zeroed before any check, so the caller finds a valid count on the failing paths too.
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (descriptor < 0 || buffer == nullptr || numBytes < 0)
        return Steinberg::kInvalidArgument;
    ssize_t count = 0;
    // A signal may interrupt the call before any byte arrives; that is no error, so the read is
    // repeated.
    do
        count = ::read(descriptor, buffer, static_cast<size_t>(numBytes));
    while (count < 0 && errno == EINTR);
    // What was written stays as it was; a failed read is only answered.
    if (count < 0)
        return Steinberg::kResultFalse;
    // The count may be below numBytes and is 0 at the end of the file, both with kResultOk, so a
    // reader must look at the count and not only at the result.
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<Steinberg::int32>(count);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3FileWriteStream::write(void* buffer, Steinberg::int32 numBytes,
                                                          Steinberg::int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    // A null buffer is accepted with a count of 0: the loop is then not entered and the answer is
    // kResultOk.
    if (descriptor < 0 || (buffer == nullptr && numBytes != 0) || numBytes < 0)
    {
        hasFailed = true;
        return Steinberg::kInvalidArgument;
    }
    const char* bytes = static_cast<const char*>(buffer);
    Steinberg::int32 written = 0;
    // The system may take only part of the data. If 4 of 10 bytes are accepted, the next round
    // starts at offset 4 with 6 bytes left.
    while (written < numBytes)
    {
        const ssize_t count =
            ::write(descriptor, bytes + written, static_cast<size_t>(numBytes - written));
        if (count < 0 && errno == EINTR)
            continue;
        // A full disk shows as ENOSPC, a size limit as EFBIG; a zero count would never end.
        if (count <= 0)
        {
            hasFailed = true;
            break;
        }
        written += static_cast<Steinberg::int32>(count);
    }
    if (numBytesWritten != nullptr)
        *numBytesWritten = written;
    return written == numBytes ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API CVST3FileWriteStream::seek(Steinberg::int64 pos,
                                                         Steinberg::int32 mode,
                                                         Steinberg::int64* result)
{
    // The stream's mode is translated to the POSIX constant explicitly, so the two sets of values
    // need not agree.
    int whence = SEEK_SET;
    switch (mode)
    {
    case kIBSeekSet:
        break;
    case kIBSeekCur:
        whence = SEEK_CUR;
        break;
    case kIBSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return Steinberg::kInvalidArgument;
    }
    if (descriptor < 0)
        return Steinberg::kInvalidArgument;
    const off_t position = ::lseek(descriptor, static_cast<off_t>(pos), whence);
    if (position < 0)
    {
        // Remembered like a failed write, because data written afterwards would land at the wrong
        // offset.
        hasFailed = true;
        return Steinberg::kResultFalse;
    }
    if (result != nullptr)
        *result = position;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3FileWriteStream::tell(Steinberg::int64* pos)
{
    if (pos == nullptr || descriptor < 0)
        return Steinberg::kInvalidArgument;
    // Moving by 0 from the current position changes nothing and returns the offset.
    const off_t position = ::lseek(descriptor, 0, SEEK_CUR);
    if (position < 0)
        return Steinberg::kResultFalse;
    *pos = position;
    return Steinberg::kResultOk;
}

} // namespace Mirren::Audio::VST3Host
