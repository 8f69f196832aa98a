// A program the real-time watch's strict-mode tests run under the watch: it marks one span and,
// asked to, allocates inside it.
//
//   rt-watch-probe clean|allocate
#include "tools/rt-watch/RTWatch.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const bool isAllocating = argc > 1 && std::strcmp(argv[1], "allocate") == 0;
    void* volatile memory = nullptr;
    Corvex::RTWatch::BeginSpan();
    if (isAllocating)
        memory = std::malloc(16);
    Corvex::RTWatch::EndSpan();
    std::free(memory);
    return 0;
}
