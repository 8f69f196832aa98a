// Whole lines from several threads into one file.
#include "tools/mixer-peer/LineOutput.h"

namespace Corvex::MixerPeer
{

void CLineSink::Write(const std::string& text)
{
    const std::lock_guard guard(lock);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

CLineStream::CLineStream(CLineSink& sink) : std::ostream(this), sink(sink) {}

CLineStream::~CLineStream()
{
    // Hands over a last line that has no newline yet.
    sync();
}

// No put area is ever set, so every character written arrives here one at a time, and a newline
// hands the gathered line to the sink in a single Write.
int CLineStream::overflow(int character)
{
    if (character == std::streambuf::traits_type::eof())
        return std::streambuf::traits_type::not_eof(character);
    pending.push_back(static_cast<char>(character));
    if (character == '\n')
        sync();
    return character;
}

int CLineStream::sync()
{
    if (!pending.empty())
        sink.Write(pending);
    pending.clear();
    return 0;
}

} // namespace Corvex::MixerPeer
