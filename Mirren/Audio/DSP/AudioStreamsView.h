// Stream vectors whose entries point at streams of other vectors: the per-sub-filter views
// through which a chain hands its own streams and work buffers on without copying samples.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace Mirren::Audio::DSP
{

// RT: the first revision of a new view. Every view counts its changes from a base of its own,
// so that a view made where another one lay never repeats a revision a reader kept of the
// other (a view would have to change 2^32 times to reach the next base).
[[nodiscard]] inline uint64_t TakeViewRevisionBase() noexcept
{
    static std::atomic<uint64_t> lastBase{0};
    return (lastBase.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

// Stream is IAudioStream (a view that is written) or const IAudioStream (a view that is read).
// Reserve sizes it off the audio thread; afterwards changing the count within the reserved
// entries and re-pointing entries allocate nothing. Entries beyond a shortened count keep their
// streams and reappear when the count grows again. The streams are borrowed. The accessors are
// final: code that holds a view by its own type reads it without virtual calls. The revision
// moves whenever an entry comes to point at another stream, and only then: a reader that copied
// the entries copies them again only after it moved (FindViewRevision).
template<class Stream, class Interface>
class TAudioStreamsView : public virtual Interface
{
public:
    TAudioStreamsView() noexcept = default;
    // A copy holds the same entries under a revision of its own.
    TAudioStreamsView(const TAudioStreamsView& other) : entries(other.entries), count(other.count)
    {
    }
    TAudioStreamsView& operator=(const TAudioStreamsView& other)
    {
        entries = other.entries;
        count = other.count;
        revision = TakeViewRevisionBase();
        return *this;
    }
    ~TAudioStreamsView() override = default;

    [[nodiscard]] int GetCount() const final { return count; }
    [[nodiscard]] const IAudioStream& GetAt(int index) const final
    {
        return *entries[static_cast<size_t>(index)];
    }

    // Not RT: room for capacity entries, all null; the count becomes 0.
    void Reserve(int capacity)
    {
        entries.assign(static_cast<size_t>(capacity < 0 ? 0 : capacity), nullptr);
        count = 0;
        ++revision;
    }
    [[nodiscard]] int GetCapacity() const noexcept { return static_cast<int>(entries.size()); }
    // RT: newCount is the caller's to keep within the capacity.
    void SetCount(int newCount) noexcept
    {
        assert(newCount >= 0 && newCount <= GetCapacity());
        count = newCount;
    }
    // RT: index is the caller's to keep within the capacity.
    void SetEntry(int index, Stream& stream) noexcept
    {
        Stream*& entry = entries[static_cast<size_t>(index)];
        if (entry == &stream)
            return;
        entry = &stream;
        ++revision;
    }
    // RT: the stream entry index points at, without a virtual call (the owner of a view reads
    // its own entries this way); index is the caller's to keep within the capacity.
    [[nodiscard]] Stream& GetEntry(int index) const noexcept
    {
        return *entries[static_cast<size_t>(index)];
    }
    // RT: never 0; equal at two reads of the same view only while no entry changed between them.
    [[nodiscard]] const uint64_t& GetRevision() const noexcept { return revision; }

private:
    std::vector<Stream*> entries;
    int count = 0;
    uint64_t revision = TakeViewRevisionBase();
};

// The input side of a sub-filter.
using CConstAudioStreamsView = TAudioStreamsView<const IAudioStream, IConstAudioStreams>;

// The output side of a sub-filter.
class CAudioStreamsView final : public TAudioStreamsView<IAudioStream, IAudioStreams>
{
public:
    using TAudioStreamsView::GetAt;
    [[nodiscard]] IAudioStream& GetAt(int index) final { return GetEntry(index); }
};

// RT: where the revision of streams lies when streams is a CConstAudioStreamsView or a
// CAudioStreamsView (of exactly that type), for as long as the view lives; null for any other
// vector, whose entries may change unseen. For a reader that points a view of its own at
// another vector block after block: while the vector is the same view at the same revision,
// its entries are those the reader last copied.
[[nodiscard]] inline const uint64_t* FindViewRevision(const IConstAudioStreams& streams) noexcept
{
    const std::type_info& type = typeid(streams);
    // The vector's dynamic type is the one compared with: its whole object starts where the
    // cast to void finds it.
    const void* object = dynamic_cast<const void*>(&streams);
    if (type == typeid(CConstAudioStreamsView))
        return &static_cast<const CConstAudioStreamsView*>(object)->GetRevision();
    if (type == typeid(CAudioStreamsView))
        return &static_cast<const CAudioStreamsView*>(object)->GetRevision();
    return nullptr;
}

} // namespace Mirren::Audio::DSP
