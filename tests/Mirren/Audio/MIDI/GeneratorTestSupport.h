// What the tests of the transport-driven generators (beat clock, time code) share: one block run
// as the host runs it, and a stretch of blocks that goes through every transport change the
// audio thread meets.
#pragma once

#include "AllocationCounter.h"
#include "FakeTransport.h"
#include "MIDITestSupport.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"

#include <cstddef>
#include <vector>

namespace MIDITestSupport
{

// Runs one block and returns its events; the transport then moves on by the block.
template<class Generator>
std::vector<SEventImage> RunGeneratorBlock(Generator& generator, CFakeTransport& transport,
                                           double sampleRate, int blockLength, double leadSeconds)
{
    CBufferMIDITarget out(4096);
    generator.Process(out, &transport, sampleRate, blockLength, leadSeconds);
    transport.Advance(blockLength);
    return ImagesOf(out);
}

// Allocations over 50 blocks that start and stop the transport, change the tempo to laterTempo
// half way and ask for lead time near the end.
template<class Generator>
size_t CountProcessAllocations(Generator& generator, CFakeTransport& transport, double sampleRate,
                               double laterTempo)
{
    CBufferMIDITarget out(4096);
    CAllocationCounter counter;
    for (int block = 0; block < 50; ++block)
    {
        transport.isPlaying = block % 10 < 7;
        transport.tempo = block < 25 ? 120.0 : laterTempo;
        generator.Process(out, &transport, sampleRate, 256, block < 30 ? 0.0 : 0.01);
        transport.Advance(256);
        out.Clear();
    }
    return counter.GetCount();
}

} // namespace MIDITestSupport
