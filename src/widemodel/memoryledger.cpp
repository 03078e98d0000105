#include "widemodel/memoryledger.h"

#include <unistd.h>

qint64 defaultMemoryBound()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    constexpr qint64 kFallback = qint64(1) << 30;
    // sysconf() returns -1 for a value it cannot tell; the bound is then 1 GiB.
    if (pages <= 0 || pageSize <= 0)
        return kFallback;
    return qint64(pages) * qint64(pageSize) / 2;
}
