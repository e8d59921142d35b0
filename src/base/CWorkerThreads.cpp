#include "CWorkerThreads.h"

void CWorkerThreads::Join()
{
    m_teamJobs.Wait();
    // A jthread joins as it ends.
    m_threads.clear();
}
