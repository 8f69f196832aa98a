// The watch's system calls and I/O: files, pipes, sockets and their waits, the C streams
// (std::ofstream and std::cout reach them or the calls below), and the event descriptors, whose
// 8-byte writes are wakes that cannot block and are counted as allowed.
#include "tools/rt-watch/Hooks.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>

namespace Corvex::RTWatch
{
namespace
{
// Event descriptors are told apart by number; descriptors beyond this are taken for others.
constexpr int kMaxEventDescriptors = 65536;
// Must equal the width of the table's uint64_t words, as it gives both the word index and the bit
// within the word.
constexpr int kBitsPerWord = 64;

// One bit per descriptor number: 65536 / 64 makes 1024 words. Static storage starts zeroed, so no
// descriptor is marked at first.
std::atomic<uint64_t> eventDescriptors[kMaxEventDescriptors / kBitsPerWord];

// The atomic fetch_or and fetch_and let threads change neighbouring bits of one word without
// losing each other's change. Relaxed order is enough, as the bit publishes no other data.
void SetEventDescriptor(int fd, bool isEvent) noexcept
{
    // Also drops the -1 of a failed eventfd and of close(-1), which would otherwise give a
    // negative shift.
    if (fd < 0 || fd >= kMaxEventDescriptors)
        return;
    // Descriptor 70 lies in word 70 / 64 = 1 at bit 70 % 64 = 6. The 1 must be 64 bits wide, since
    // shifting an int by up to 63 is undefined.
    const uint64_t bit = uint64_t{1} << (fd % kBitsPerWord);
    if (isEvent)
        eventDescriptors[fd / kBitsPerWord].fetch_or(bit, std::memory_order_relaxed);
    else
        eventDescriptors[fd / kBitsPerWord].fetch_and(~bit, std::memory_order_relaxed);
}

// The range is tested before the table is touched, so any number is accepted. The shift binds
// tighter than the &: for descriptor 70, word 1 is moved right by 6 and its lowest bit is the
// answer.
bool IsEventDescriptor(int fd) noexcept
{
    return fd >= 0 && fd < kMaxEventDescriptors &&
           (eventDescriptors[fd / kBitsPerWord].load(std::memory_order_relaxed) >>
                (fd % kBitsPerWord) &
            1) != 0;
}

// The mode argument of the opening calls, read only when the flags say it was passed.
bool HasMode(int flags) noexcept
{
    // O_TMPFILE contains the bit of O_DIRECTORY on Linux, so all of its bits are compared. A plain
    // non-zero test would take an O_DIRECTORY open for one that passed a mode.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// Shortens the calls below; every violation recorded here is of this kind.
constexpr EKind kIO = EKind::InputOutput;

using COpen = int (*)(const char*, int, ...);
using COpenAt = int (*)(int, const char*, int, ...);
using CFopen = FILE* (*)(const char*, const char*);
using CStream = int (*)(FILE*);
using CStreamWrite = size_t (*)(const void*, size_t, size_t, FILE*);
using CStreamRead = size_t (*)(void*, size_t, size_t, FILE*);
using CDescriptor = int (*)(int);
using CRead = ssize_t (*)(int, void*, size_t);
using CWrite = ssize_t (*)(int, const void*, size_t);
using CVector = ssize_t (*)(int, const iovec*, int);
using CSend = ssize_t (*)(int, const void*, size_t, int);
using CSendTo = ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t);
using CSendMessage = ssize_t (*)(int, const msghdr*, int);
using CReceive = ssize_t (*)(int, void*, size_t, int);
using CReceiveFrom = ssize_t (*)(int, void*, size_t, int, sockaddr*, socklen_t*);
using CReceiveMessage = ssize_t (*)(int, msghdr*, int);
using CPoll = int (*)(pollfd*, nfds_t, int);
using CPpoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
using CSelect = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
using CPselect = int (*)(int, fd_set*, fd_set*, fd_set*, const timespec*, const sigset_t*);
using CEpollWait = int (*)(int, epoll_event*, int, int);
using CEpollPwait = int (*)(int, epoll_event*, int, int, const sigset_t*);
using CConnect = int (*)(int, const sockaddr*, socklen_t);
using CAccept = int (*)(int, sockaddr*, socklen_t*);
using CAccept4 = int (*)(int, sockaddr*, socklen_t*, int);
using CEventfd = int (*)(unsigned, int);
using CEventfdWrite = int (*)(int, eventfd_t);

// One slot for each function, null at first and handed to Next with the function's name. The
// 64-bit variants such as open64 have slots of their own, because they are looked up under their
// own names.
std::atomic<COpen> nextOpen{nullptr};
std::atomic<COpen> nextOpen64{nullptr};
std::atomic<COpenAt> nextOpenAt{nullptr};
std::atomic<COpenAt> nextOpenAt64{nullptr};
std::atomic<CFopen> nextFopen{nullptr};
std::atomic<CFopen> nextFopen64{nullptr};
std::atomic<CStream> nextFclose{nullptr};
std::atomic<CStream> nextFflush{nullptr};
std::atomic<CStreamWrite> nextFwrite{nullptr};
std::atomic<CStreamRead> nextFread{nullptr};
std::atomic<CDescriptor> nextClose{nullptr};
std::atomic<CDescriptor> nextFsync{nullptr};
std::atomic<CDescriptor> nextFdatasync{nullptr};
std::atomic<CRead> nextRead{nullptr};
std::atomic<CWrite> nextWrite{nullptr};
std::atomic<CVector> nextReadv{nullptr};
std::atomic<CVector> nextWritev{nullptr};
std::atomic<CSend> nextSend{nullptr};
std::atomic<CSendTo> nextSendTo{nullptr};
std::atomic<CSendMessage> nextSendMessage{nullptr};
std::atomic<CReceive> nextReceive{nullptr};
std::atomic<CReceiveFrom> nextReceiveFrom{nullptr};
std::atomic<CReceiveMessage> nextReceiveMessage{nullptr};
std::atomic<CPoll> nextPoll{nullptr};
std::atomic<CPpoll> nextPpoll{nullptr};
std::atomic<CSelect> nextSelect{nullptr};
std::atomic<CPselect> nextPselect{nullptr};
std::atomic<CEpollWait> nextEpollWait{nullptr};
std::atomic<CEpollPwait> nextEpollPwait{nullptr};
std::atomic<CConnect> nextConnect{nullptr};
std::atomic<CAccept> nextAccept{nullptr};
std::atomic<CAccept4> nextAccept4{nullptr};
std::atomic<CEventfd> nextEventfd{nullptr};
std::atomic<CEventfdWrite> nextEventfdWrite{nullptr};

// Takes a va_list because a variadic function cannot pass its own ... on. The name serves twice,
// as the call recorded and as the symbol looked up.
int Open(std::atomic<COpen>& slot, const char* name, const char* path, int flags, va_list list)
{
    // Reading an argument the caller did not pass is undefined, so va_arg runs only when HasMode
    // says there is one. Otherwise 0 is passed on, which the next open ignores. With O_RDONLY
    // nothing is read; with O_CREAT the caller's 0644 goes through.
    const mode_t mode = HasMode(flags) ? static_cast<mode_t>(va_arg(list, unsigned)) : 0;
    return Forward(kIO, name, slot, name, path, flags, mode);
}

int OpenAt(std::atomic<COpenAt>& slot, const char* name, int folder, const char* path, int flags,
           va_list list)
{
    // As in Open. The folder goes on unchanged, AT_FDCWD included.
    const mode_t mode = HasMode(flags) ? static_cast<mode_t>(va_arg(list, unsigned)) : 0;
    return Forward(kIO, name, slot, name, folder, path, flags, mode);
}
} // namespace
} // namespace Corvex::RTWatch

using namespace Corvex::RTWatch;

RTWATCH_EXPORT int open(const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    // Open may have consumed the list, so nothing but va_end may follow for it. va_start and
    // va_end have to stay in this function, which owns the variable arguments.
    const int fd = Open(nextOpen, "open", path, flags, list);
    va_end(list);
    return fd;
}

RTWATCH_EXPORT int open64(const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    const int fd = Open(nextOpen64, "open64", path, flags, list);
    va_end(list);
    return fd;
}

RTWATCH_EXPORT int openat(int folder, const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    const int fd = OpenAt(nextOpenAt, "openat", folder, path, flags, list);
    va_end(list);
    return fd;
}

RTWATCH_EXPORT int openat64(int folder, const char* path, int flags, ...)
{
    va_list list;
    va_start(list, flags);
    const int fd = OpenAt(nextOpenAt64, "openat64", folder, path, flags, list);
    va_end(list);
    return fd;
}

RTWATCH_EXPORT FILE* fopen(const char* path, const char* mode)
{
    return Forward(kIO, "fopen", nextFopen, "fopen", path, mode);
}

RTWATCH_EXPORT FILE* fopen64(const char* path, const char* mode)
{
    return Forward(kIO, "fopen64", nextFopen64, "fopen64", path, mode);
}

RTWATCH_EXPORT int fclose(FILE* stream)
{
    return Forward(kIO, "fclose", nextFclose, "fclose", stream);
}

// A null stream flushes all open output streams; it is still recorded as one call.
RTWATCH_EXPORT int fflush(FILE* stream)
{
    return Forward(kIO, "fflush", nextFflush, "fflush", stream);
}

// Recorded on each call, even when the bytes only reach the stream's buffer: whether a call will
// flush cannot be told beforehand.
RTWATCH_EXPORT size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    return Forward(kIO, "fwrite", nextFwrite, "fwrite", data, size, count, stream);
}

RTWATCH_EXPORT size_t fread(void* data, size_t size, size_t count, FILE* stream)
{
    return Forward(kIO, "fread", nextFread, "fread", data, size, count, stream);
}

RTWATCH_EXPORT int close(int fd)
{
    // The mark is cleared before the descriptor is closed. Once closed, its number can go at once
    // to an eventfd call on another thread, and clearing afterwards would erase the new
    // descriptor's mark.
    SetEventDescriptor(fd, false);
    return Forward(kIO, "close", nextClose, "close", fd);
}

RTWATCH_EXPORT int fsync(int fd)
{
    return Forward(kIO, "fsync", nextFsync, "fsync", fd);
}

RTWATCH_EXPORT int fdatasync(int fd)
{
    return Forward(kIO, "fdatasync", nextFdatasync, "fdatasync", fd);
}

RTWATCH_EXPORT ssize_t read(int fd, void* data, size_t size)
{
    // Event descriptors get no exception here: reading one whose counter is 0 can block.
    return Forward(kIO, "read", nextRead, "read", fd, data, size);
}

RTWATCH_EXPORT ssize_t write(int fd, const void* data, size_t size)
{
    // Both conditions are needed: 8 bytes written to a pipe or file are ordinary I/O, and an event
    // descriptor takes writes of 8 bytes or more, so a 4-byte write to one goes the recorded way.
    if (size == sizeof(eventfd_t) && IsEventDescriptor(fd))
    {
        CountWakeIfWatched(EWake::EventWrite);
        // Goes around Forward, which would record the wake as a violation.
        return Next(nextWrite, "write")(fd, data, size);
    }
    return Forward(kIO, "write", nextWrite, "write", fd, data, size);
}

RTWATCH_EXPORT ssize_t readv(int fd, const iovec* vectors, int count)
{
    return Forward(kIO, "readv", nextReadv, "readv", fd, vectors, count);
}

RTWATCH_EXPORT ssize_t writev(int fd, const iovec* vectors, int count)
{
    // The event table is not consulted, so a vectored write is recorded whatever the descriptor
    // is.
    return Forward(kIO, "writev", nextWritev, "writev", fd, vectors, count);
}

RTWATCH_EXPORT ssize_t send(int fd, const void* data, size_t size, int flags)
{
    // The flags do not matter to the record: a send with MSG_DONTWAIT is a system call all the
    // same and counts as a violation.
    return Forward(kIO, "send", nextSend, "send", fd, data, size, flags);
}

RTWATCH_EXPORT ssize_t sendto(int fd, const void* data, size_t size, int flags,
                              const sockaddr* address, socklen_t addressSize)
{
    return Forward(kIO, "sendto", nextSendTo, "sendto", fd, data, size, flags, address,
                   addressSize);
}

RTWATCH_EXPORT ssize_t sendmsg(int fd, const msghdr* message, int flags)
{
    return Forward(kIO, "sendmsg", nextSendMessage, "sendmsg", fd, message, flags);
}

RTWATCH_EXPORT ssize_t recv(int fd, void* data, size_t size, int flags)
{
    return Forward(kIO, "recv", nextReceive, "recv", fd, data, size, flags);
}

RTWATCH_EXPORT ssize_t recvfrom(int fd, void* data, size_t size, int flags, sockaddr* address,
                                socklen_t* addressSize)
{
    // addressSize is read and written by the call, so the caller's own pointer is passed on.
    return Forward(kIO, "recvfrom", nextReceiveFrom, "recvfrom", fd, data, size, flags, address,
                   addressSize);
}

RTWATCH_EXPORT ssize_t recvmsg(int fd, msghdr* message, int flags)
{
    return Forward(kIO, "recvmsg", nextReceiveMessage, "recvmsg", fd, message, flags);
}

RTWATCH_EXPORT int poll(pollfd* descriptors, nfds_t count, int timeoutMs)
{
    // A timeout of 0 returns at once but is recorded like a long wait; the timeout is not
    // examined.
    return Forward(kIO, "poll", nextPoll, "poll", descriptors, count, timeoutMs);
}

RTWATCH_EXPORT int ppoll(pollfd* descriptors, nfds_t count, const timespec* timeout,
                         const sigset_t* mask)
{
    return Forward(kIO, "ppoll", nextPpoll, "ppoll", descriptors, count, timeout, mask);
}

RTWATCH_EXPORT int select(int count, fd_set* reads, fd_set* writes, fd_set* errors,
                          timeval* timeout)
{
    // The sets are changed in place to show what is ready, and Linux also updates the timeout, so
    // the caller's pointers go through rather than copies.
    return Forward(kIO, "select", nextSelect, "select", count, reads, writes, errors, timeout);
}

RTWATCH_EXPORT int pselect(int count, fd_set* reads, fd_set* writes, fd_set* errors,
                           const timespec* timeout, const sigset_t* mask)
{
    return Forward(kIO, "pselect", nextPselect, "pselect", count, reads, writes, errors, timeout,
                   mask);
}

RTWATCH_EXPORT int epoll_wait(int fd, epoll_event* events, int count, int timeoutMs)
{
    return Forward(kIO, "epoll_wait", nextEpollWait, "epoll_wait", fd, events, count, timeoutMs);
}

RTWATCH_EXPORT int epoll_pwait(int fd, epoll_event* events, int count, int timeoutMs,
                               const sigset_t* mask)
{
    // The signal mask is swapped and restored by the kernel around the wait, so it must reach the
    // next definition; calling epoll_wait with the mask set separately would lose that.
    return Forward(kIO, "epoll_pwait", nextEpollPwait, "epoll_pwait", fd, events, count, timeoutMs,
                   mask);
}

RTWATCH_EXPORT int connect(int fd, const sockaddr* address, socklen_t addressSize)
{
    return Forward(kIO, "connect", nextConnect, "connect", fd, address, addressSize);
}

RTWATCH_EXPORT int accept(int fd, sockaddr* address, socklen_t* addressSize)
{
    return Forward(kIO, "accept", nextAccept, "accept", fd, address, addressSize);
}

RTWATCH_EXPORT int accept4(int fd, sockaddr* address, socklen_t* addressSize, int flags)
{
    // SOCK_NONBLOCK in the flags concerns the new descriptor, not this wait, and does not change
    // what is recorded.
    return Forward(kIO, "accept4", nextAccept4, "accept4", fd, address, addressSize, flags);
}

RTWATCH_EXPORT int eventfd(unsigned initialValue, int flags) noexcept
{
    // Called through Next and not Forward, so creating an event descriptor is not recorded as a
    // violation.
    const int fd = Next(nextEventfd, "eventfd")(initialValue, flags);
    // Marks the number so that write can recognise it later. On failure fd is -1, which
    // SetEventDescriptor ignores.
    SetEventDescriptor(fd, true);
    return fd;
}

RTWATCH_EXPORT int eventfd_write(int fd, eventfd_t value)
{
    // No look at the table is needed, since this function is meant for event descriptors alone.
    // The wake is counted before the write, whatever its result.
    CountWakeIfWatched(EWake::EventWrite);
    return Next(nextEventfdWrite, "eventfd_write")(fd, value);
}
