// Stream vectors whose entries point at streams of other vectors: the per-sub-filter views
// through which a chain hands its own streams and work buffers on without copying samples.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <cassert>
#include <vector>

namespace Mirren::Audio::DSP
{

// Stream is IAudioStream (a view that is written) or const IAudioStream (a view that is read).
// Reserve sizes it off the audio thread; afterwards changing the count within the reserved
// entries and re-pointing entries allocate nothing. Entries beyond a shortened count keep their
// streams and reappear when the count grows again. The streams are borrowed. The accessors are
// final: code that holds a view by its own type reads it without virtual calls.
template<class Stream, class Interface>
class TAudioStreamsView : public virtual Interface
{
public:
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
        entries[static_cast<size_t>(index)] = &stream;
    }
    // RT: the stream entry index points at, without a virtual call (the owner of a view reads
    // its own entries this way); index is the caller's to keep within the capacity.
    [[nodiscard]] Stream& GetEntry(int index) const noexcept
    {
        return *entries[static_cast<size_t>(index)];
    }

private:
    std::vector<Stream*> entries;
    int count = 0;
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

} // namespace Mirren::Audio::DSP
