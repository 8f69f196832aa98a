// Shared pieces of the JIT tests: a code page to emit into, reading back what was written, and
// binutils' disassembly of a byte string.
#pragma once

#include "Mirren/AngelScriptEngine/JIT/Assembler.h"
#include "Mirren/AngelScriptEngine/JIT/JITCodePage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace Mirren::AngelScriptEngine::JIT::testing
{

inline int JITTestAnchor()
{
    return 7;
}

// Owns one reference to a page placed near the test's own code.
class TestPage
{
public:
    explicit TestPage(uint32_t bytes = 65536, const void* nearAddress = nullptr)
        : page(new JITCodePage(bytes, nearAddress ? nearAddress
                                                  : reinterpret_cast<const void*>(&JITTestAnchor)))
    {
    }
    ~TestPage() { page->Drop(); }
    TestPage(const TestPage&) = delete;
    TestPage& operator=(const TestPage&) = delete;

    JITCodePage& operator*() const { return *page; }
    JITCodePage* operator->() const { return page; }

    // The bytes of code from from up to to, read through the writable view.
    std::vector<uint8_t> Bytes(const uint8_t* from, const uint8_t* to) const
    {
        const uint8_t* const source = page->WritableAt(from);
        return std::vector<uint8_t>(source, source + (to - from));
    }

private:
    JITCodePage* page;
};

// objdump's Intel-syntax text of each instruction in bytes, keyed by offset, runs of blanks
// folded to one; empty when objdump cannot run.
inline std::map<size_t, std::string> Disassemble(const std::vector<uint8_t>& bytes)
{
    std::map<size_t, std::string> lines;
    char path[] = "/tmp/jit-encoding-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return lines;
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    const std::string command = std::string("objdump -D -b binary -m i386:x86-64 -M intel "
                                            "--insn-width=16 ") +
                                path;
    FILE* const pipe = written ? popen(command.c_str(), "r") : nullptr;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe))
    {
        char* end = nullptr;
        const unsigned long offset = std::strtoul(line, &end, 16);
        if (end == line || *end != ':')
            continue;
        const std::string text(end + 1);
        const size_t secondTab = text.find('\t', 1);
        if (text.empty() || text[0] != '\t' || secondTab == std::string::npos)
            continue;
        std::string folded;
        for (const char c : text.substr(secondTab + 1))
        {
            if (c == '\n')
                break;
            const bool isBlank = c == ' ' || c == '\t';
            if (isBlank && (folded.empty() || folded.back() == ' '))
                continue;
            folded += isBlank ? ' ' : c;
        }
        while (!folded.empty() && folded.back() == ' ')
            folded.pop_back();
        lines[offset] = folded;
    }
    if (pipe)
        pclose(pipe);
    unlink(path);
    return lines;
}

} // namespace Mirren::AngelScriptEngine::JIT::testing
