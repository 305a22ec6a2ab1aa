#pragma once

#if defined(__SSE__)
/** Turns the processor's flush-to-zero and denormals-are-zero modes on for its lifetime, as the
    plug-in runs its audio; the previous mode comes back however a test ends. */
struct ProcessorFlushing
{
    explicit ProcessorFlushing (bool on = true) : saved (__builtin_ia32_stmxcsr())
    {
        if (on)
            __builtin_ia32_ldmxcsr (saved | 0x8040u);
    }
    ~ProcessorFlushing() { __builtin_ia32_ldmxcsr (saved); }
    ProcessorFlushing (const ProcessorFlushing&) = delete;
    ProcessorFlushing& operator= (const ProcessorFlushing&) = delete;
    unsigned saved;
};
#endif
