// Blocks of memory that hold the JIT's generated machine code, shared by many compiled functions,
// and the lock that serialises compilations and releases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Mirren::AngelScriptEngine::JIT
{

// One block of generated code. The block is mapped twice onto the same memory: a read-and-execute
// view, where code runs and every address in generated code points, and a read-write view that
// only the encoder writes through. No address is ever writable and executable at once, and code
// already in the block keeps running on other threads while more is appended to it.
// Reference counted: created with one reference; the block is unmapped and the object deleted
// when the last reference is dropped. All calls are made under the compiler's JITLock.
class JITCodePage
{
public:
    // Standard request of the compiler: 64 pages of 4 KB less 4 bytes.
    static constexpr uint32_t kStandardRequestBytes = 262140;
    // Placement tries above nearAddress before the system chooses freely.
    static constexpr int kPlacementTries = 255;

    // Not RT: maps the block near above nearAddress (see PlacementStep); on failure page is null
    // and IsUsable answers false: nothing may be written then.
    JITCodePage(uint32_t requestedBytes, const void* nearAddress);
    JITCodePage(const JITCodePage&) = delete;
    JITCodePage& operator=(const JITCodePage&) = delete;

    void Grab() { ++references; }
    // Deletes this object with the last reference.
    void Drop();

    [[nodiscard]] bool IsUsable() const { return page != nullptr; }
    // True when code lies in [page, page + size).
    [[nodiscard]] bool Contains(const uint8_t* code) const;
    // Where the byte of code at address code is written; null when code is not in this block.
    [[nodiscard]] uint8_t* WritableAt(const uint8_t* code) const;

    // Usable bytes of a block: the request rounded up to whole system pages, less 2.
    [[nodiscard]] static uint32_t UsableBytes(uint32_t requestedBytes, size_t systemPageBytes);
    // Distance between placement tries: the larger of the request and twice the granularity
    // (the system page size here). Each try is rounded up to a system page boundary.
    [[nodiscard]] static size_t PlacementStep(uint32_t requestedBytes, size_t systemPageBytes);

    uint8_t* page = nullptr; // base of the executable view
    uint32_t size = 0;       // usable bytes
    uint32_t used = 0;       // bytes taken by finished functions; only grows
    int32_t references = 1;

private:
    ~JITCodePage();

    uint8_t* writable = nullptr; // base of the writable view
    size_t mappedBytes = 0;
};

// The compiler's lock, held for each whole compilation and each release of compiled code.
class JITLock
{
public:
    void Enter() { mutex.lock(); }
    void Leave() { mutex.unlock(); }

private:
    std::mutex mutex;
};

} // namespace Mirren::AngelScriptEngine::JIT
