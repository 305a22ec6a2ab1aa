#pragma once

/** Counts heap calls (malloc and its relatives, operator new and delete) made on one thread.

    The test executable defines the allocation functions and exports them, so a plug-in
    loaded into it reaches these too: a plug-in's heap calls during a process call are
    counted no matter which C++ runtime or allocator wrapper it goes through. Counting is on
    only inside a Scope, only on the thread that opened it, and only for calls made from
    outside the executable: the host's own code (JUCE's hosting classes, which set up their
    buffers on a first process call) is not the plug-in under test. The caller is the return
    address, so a call that a plug-in's entry point makes as its very last act (a tail call,
    which returns straight to the host) counts as the host's.
*/
namespace HeapCallCounter
{
    /** Counts the heap calls of the calling thread while it lives. */
    struct Scope
    {
        Scope() noexcept;
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    /** Heap calls counted since the last take, which resets the count. */
    long take() noexcept;
}
