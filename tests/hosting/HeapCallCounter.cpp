/*
 * Replaces the C allocation functions and the global operator new and delete forms, each handing
 * on to glibc's internal allocator after a call to note. note counts a call only while the calling
 * thread's flag is set and the return address lies outside the executable's code range, so calls
 * from libraries loaded at run time count and the executable's own do not. A Scope finds that
 * range on its first construction, then raises its thread's flag until it is destroyed; take hands
 * back the shared count and zeroes it.
 */
#include "HeapCallCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

#include <link.h>

// glibc's own allocator under its internal names: what these definitions hand on to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // Plain thread-local data of the executable: reading it never allocates.
    thread_local bool counting = false;
    // Atomic because every counting thread adds to it; take reads and zeroes it in one exchange.
    std::atomic<long> calls { 0 };

    // Where the executable's own code lies: the host's calls come from there.
    std::uintptr_t hostBegin = 0, hostEnd = 0;

    // Callback for dl_iterate_phdr, whose walk stops once it returns nonzero, so only the first
    // object is read. The range runs from the lowest start to the highest end of its executable
    // loaded segments, gaps included: segments at 0x1000 of size 0x2000 and at 0x5000 of size
    // 0x1000 give [0x1000, 0x6000).
    int findHost (dl_phdr_info* info, std::size_t, void*)
    {
        // The first object listed is the executable.
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& segment = info->dlpi_phdr[i];
            if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                continue;
            // dlpi_addr is the load offset, so this is the segment's run-time address.
            const auto begin = (std::uintptr_t) (info->dlpi_addr + segment.p_vaddr);
            hostBegin = hostBegin == 0 ? begin : std::min (hostBegin, begin);
            hostEnd = std::max (hostEnd, (std::uintptr_t) (begin + segment.p_memsz));
        }
        return 1;
    }

    // The host's own calls (JUCE's hosting classes setting up their buffers on a first
    // process call) are not the plug-in's; anything called from a loaded library is.
    inline void note (const void* caller) noexcept
    {
        const auto address = (std::uintptr_t) caller;
        // Calls outside a Scope, and calls made from the executable's own code, are not counted.
        if (counting && ! (address >= hostBegin && address < hostEnd))
            calls.fetch_add (1, std::memory_order_relaxed);
    }

    void* allocate (std::size_t size, const void* caller)
    {
        note (caller);
        // A zero size still gets a block of one byte, and failure throws bad_alloc as operator new
        // must, unlike the plain malloc below, which passes both size and null result through.
        if (void* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment, const void* caller)
    {
        note (caller);
        if (void* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void release (void* p, const void* caller) noexcept
    {
        // Freeing null does nothing, so it is not counted as a heap call.
        if (p != nullptr)
            note (caller);
        __libc_free (p);
    }
}

HeapCallCounter::Scope::Scope() noexcept
{
    // The executable's range is looked up on the first Scope and reused by later ones.
    if (hostEnd == 0)
        dl_iterate_phdr (findHost, nullptr);
    counting = true;
}

HeapCallCounter::Scope::~Scope() { counting = false; }
long HeapCallCounter::take() noexcept { return calls.exchange (0); }

// Who called the allocation function being defined.
#define CALLER_ADDRESS() __builtin_return_address (0)

extern "C"
{
    void* malloc (std::size_t size) { note (CALLER_ADDRESS()); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size) { note (CALLER_ADDRESS()); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size) { note (CALLER_ADDRESS()); return __libc_realloc (p, size); }
    void* memalign (std::size_t alignment, std::size_t size) { note (CALLER_ADDRESS()); return __libc_memalign (alignment, size); }
    // aligned_alloc goes to the same memalign entry point as memalign itself.
    void* aligned_alloc (std::size_t alignment, std::size_t size) { note (CALLER_ADDRESS()); return __libc_memalign (alignment, size); }
    void free (void* p) { release (p, CALLER_ADDRESS()); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        note (CALLER_ADDRESS());
        // The alignment must be a power of two and a multiple of the pointer size: on a 64-bit
        // build 16 passes, 24 fails the power-of-two test and 4 fails the multiple test.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign (alignment, size);
        // On either error *result is left as it was.
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}

// CALLER_ADDRESS is expanded in each exported function itself and passed down, since inside
// allocate it would name operator new rather than its caller.
void* operator new (std::size_t size) { return allocate (size, CALLER_ADDRESS()); }
void* operator new[] (std::size_t size) { return allocate (size, CALLER_ADDRESS()); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a, CALLER_ADDRESS()); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a, CALLER_ADDRESS()); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms reuse the throwing path and turn its bad_alloc into null.
    try { return allocate (size, CALLER_ADDRESS()); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size, CALLER_ADDRESS()); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a, CALLER_ADDRESS()); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a, CALLER_ADDRESS()); } catch (...) { return nullptr; }
}

// Every delete form ignores the size and alignment it is given, since __libc_free needs only the
// pointer.
void operator delete (void* p) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete[] (void* p) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete (void* p, std::size_t) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete[] (void* p, std::size_t) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete (void* p, std::align_val_t) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p, CALLER_ADDRESS()); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p, CALLER_ADDRESS()); }
