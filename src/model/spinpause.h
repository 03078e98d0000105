#pragma once

#include <thread>

// One turn of a thread's spin while it waits for another: the processor's
// pause, which spares the memory system and a sibling thread of the core;
// elsewhere a yield.
inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}
