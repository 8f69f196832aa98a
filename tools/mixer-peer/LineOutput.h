// Output that two threads write to one file in whole lines: each thread writes through a stream
// of its own, which hands each complete line to the shared file at once, so that the lines of
// the two never mix.
#pragma once

#include <cstdio>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace Corvex::MixerPeer
{

// The file the lines go to, with the lock that keeps them whole. Outlives its streams.
class CLineSink
{
public:
    // file is borrowed.
    explicit CLineSink(std::FILE* file) : file(file) {}
    CLineSink(const CLineSink&) = delete;
    CLineSink& operator=(const CLineSink&) = delete;

    // Any thread: writes the text and flushes the file.
    void Write(const std::string& text);

private:
    std::mutex lock;
    std::FILE* file;
};

// One thread's stream into a sink: what it writes goes out line by line, and the rest at a
// flush or when the stream goes.
class CLineStream final : private std::streambuf, public std::ostream
{
public:
    explicit CLineStream(CLineSink& sink);
    ~CLineStream() override;
    CLineStream(const CLineStream&) = delete;
    CLineStream& operator=(const CLineStream&) = delete;

private:
    int overflow(int character) override;
    int sync() override;

    CLineSink& sink;
    std::string pending;
};

} // namespace Corvex::MixerPeer
