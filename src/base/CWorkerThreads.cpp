#include "CWorkerThreads.h"

void CWorkerThreads::Join()
{
    // A jthread joins as it ends.
    m_threads.clear();
}
