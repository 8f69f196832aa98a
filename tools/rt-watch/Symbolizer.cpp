// Frame names for the watch's report, from addr2line and the loader's dynamic symbols.
#include "tools/rt-watch/Symbolizer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

extern char** environ;

namespace Corvex::RTWatch
{
namespace
{
// Addresses handed to one addr2line run, which takes them as arguments.
constexpr size_t kAddressesPerRun = 200;
constexpr const char* kUnknown = "??";
constexpr const char* kInlinedPrefix = " (inlined by) ";

struct CLocation
{
    // The path of the object file; empty when the loader knows no object at the address.
    std::string object;
    uintptr_t offset = 0;
    // The exported symbol the address lies in, by its size; empty when none does.
    std::string dynamicName;
};

std::string ExecutablePath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink adds no terminating null, so the length it returns bounds the string.
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string Demangled(const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that is not mangled, such as a C function's, fails to demangle and is kept as it is.
    std::string text = status == 0 && demangled != nullptr ? demangled : name;
    std::free(demangled);
    return text;
}

CLocation Locate(void* frame)
{
    // A return address points after its call: the call itself lies one byte before.
    const auto call = reinterpret_cast<uintptr_t>(frame) - 1;
    CLocation location;
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(call), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
        map == nullptr)
        return location;
    // The loader lists the main program with an empty name.
    location.object =
        map->l_name != nullptr && map->l_name[0] != '\0' ? map->l_name : ExecutablePath();
    // Taking off the load address gives the address as the object file has it: frame
    // 0x7f0000001235 in an object loaded at 0x7f0000000000 gives 0x1234.
    location.offset = call - map->l_addr;
    const ElfW(Sym)* symbol = nullptr;
    if (dladdr1(reinterpret_cast<void*>(call), &info,
                reinterpret_cast<void**>(const_cast<ElfW(Sym)**>(&symbol)), RTLD_DL_SYMENT) != 0 &&
        symbol != nullptr && info.dli_sname != nullptr)
    {
        const auto start = reinterpret_cast<uintptr_t>(info.dli_saddr);
        // The name is taken only when the call lies within the symbol's size: with a start of
        // 0x1000 and a size of 0x40, a call at 0x1050 gets none, and a symbol of size 0 never
        // matches.
        if (call >= start && call < start + symbol->st_size)
            location.dynamicName = Demangled(info.dli_sname);
    }
    return location;
}

// The environment without LD_PRELOAD, so that addr2line runs unwatched.
std::vector<char*> ChildEnvironment()
{
    // Borrows the strings of environ; only the array is new.
    std::vector<char*> variables;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable)
    {
        if (std::strncmp(*variable, "LD_PRELOAD=", 11) != 0)
            variables.push_back(*variable);
    }
    variables.push_back(nullptr);
    return variables;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const ssize_t count = read(fd, buffer, sizeof(buffer));
        if (count > 0)
            text.append(buffer, static_cast<size_t>(count));
        else if (count == 0 || errno != EINTR)
            return text;
    }
}

// addr2line's pretty output for the offsets of one object: "0x..: f at file:line" per address,
// each inlined caller on a line of its own. Empty when it cannot run.
std::string RunAddr2line(const std::string& object, const std::vector<uintptr_t>& offsets)
{
    std::vector<std::string> arguments = {"addr2line", "-a", "-f", "-C",  "-i",
                                          "-p",        "-s", "-e", object};
    for (const uintptr_t offset : offsets)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "0x%zx", static_cast<size_t>(offset));
        arguments.emplace_back(text);
    }
    std::vector<char*> argv;
    // Pointers are taken once arguments is complete: a later growth could move the strings.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    // The close-on-exec flag shuts both pipe ends in the child; the copy that dup2 puts on its
    // standard output does not carry the flag.
    if (pipe2(output, O_CLOEXEC) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> environment = ChildEnvironment();
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, "addr2line", &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to be closed before reading, or ReadAll would never see the end
    // of the output.
    close(output[1]);
    std::string text = spawned == 0 ? ReadAll(output[0]) : std::string();
    close(output[0]);
    int status = 0;
    // Waiting comes after reading: a child blocked on a full pipe would never exit.
    if (spawned == 0)
        waitpid(child, &status, 0);
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// Splits addr2line's output into one text per address; fewer than expected when it failed.
std::vector<std::string> SplitByAddress(const std::string& output)
{
    std::vector<std::string> texts;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end;
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        // "0x12: f at a.cpp:3" becomes "f at a.cpp:3"; a following " (inlined by) g at b.cpp:9" is
        // added to the same text on a new line.
        const size_t colon = line.find(": ");
        if (line.compare(0, 2, "0x") == 0 && colon != std::string::npos)
            texts.push_back(line.substr(colon + 2));
        else if (!texts.empty() &&
                 line.compare(0, std::strlen(kInlinedPrefix), kInlinedPrefix) == 0)
            texts.back() += "\n        " + line.substr(1);
    }
    return texts;
}

// "f at ??:0" says only f; "?? ??:0" says nothing.
std::string Cleaned(const std::string& text)
{
    if (text.compare(0, 2, kUnknown) == 0)
        return std::string();
    for (const char* unknownPlace : {" at ??:0", " at ??:?"})
    {
        const size_t place = text.find(unknownPlace);
        // A text with inlined callers stays whole, since cutting at the first unknown place would
        // lose the lines after it.
        if (place != std::string::npos && text.find('\n') == std::string::npos)
            return text.substr(0, place);
    }
    return text;
}

std::string ObjectAndOffset(const CLocation& location)
{
    const size_t slash = location.object.rfind('/');
    char offset[32];
    std::snprintf(offset, sizeof(offset), "+0x%zx", static_cast<size_t>(location.offset));
    // For /usr/lib/libx.so and offset 0x1234 this gives [libx.so+0x1234].
    return "[" +
           (slash == std::string::npos ? location.object : location.object.substr(slash + 1)) +
           offset + "]";
}
} // namespace

std::vector<std::string> SymbolizeFrames(const std::vector<void*>& frames)
{
    std::vector<CLocation> locations;
    std::map<std::string, std::vector<size_t>> framesByObject;
    for (size_t index = 0; index < frames.size(); ++index)
    {
        locations.push_back(Locate(frames[index]));
        if (!locations.back().object.empty())
            framesByObject[locations.back().object].push_back(index);
    }
    std::vector<std::string> lineNames(frames.size());
    for (const auto& [object, indices] : framesByObject)
    {
        // 450 frames of one object take three runs, of 200, 200 and 50 addresses.
        for (size_t first = 0; first < indices.size(); first += kAddressesPerRun)
        {
            const size_t count = std::min(kAddressesPerRun, indices.size() - first);
            std::vector<uintptr_t> offsets;
            for (size_t index = first; index < first + count; ++index)
                offsets.push_back(locations[indices[index]].offset);
            const std::vector<std::string> texts = SplitByAddress(RunAddr2line(object, offsets));
            // A batch with another number of texts than addresses cannot be matched up, so it is
            // dropped whole and its frames fall back below.
            for (size_t index = 0; index < count && texts.size() == count; ++index)
                lineNames[indices[first + index]] = Cleaned(texts[index]);
        }
    }
    std::vector<std::string> names;
    for (size_t index = 0; index < frames.size(); ++index)
    {
        const CLocation& location = locations[index];
        std::string name = !lineNames[index].empty()       ? lineNames[index]
                           : !location.dynamicName.empty() ? location.dynamicName
                                                           : std::string(kUnknown);
        // Without an object there is no offset to show, so the raw return address is printed.
        if (location.object.empty())
        {
            char address[32];
            std::snprintf(address, sizeof(address), " %p", frames[index]);
            name += address;
        }
        else
            name += " " + ObjectAndOffset(location);
        names.push_back(name);
    }
    return names;
}

} // namespace Corvex::RTWatch
