#include "CIfsInfoWorker.h"

#include "render/CExportProgress.h"

#include <new>
#include <system_error>

CIfsInfoWorker::CIfsInfoWorker(Delivery delivery) : m_delivery(std::move(delivery)) {}

CIfsInfoWorker::~CIfsInfoWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_pending.reset();
        CancelRunning();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool CIfsInfoWorker::Post(Job job)
{
    const std::lock_guard lock(m_mutex);
    CancelRunning();
    m_pending = std::move(job);
    if (!m_thread.joinable()) {
        // Started with the first job and kept; a later job tries again after a failure.
        try {
            m_thread = std::thread(&CIfsInfoWorker::Run, this);
        } catch (const std::system_error&) {
            m_pending.reset();
            return false;
        }
    }
    m_wake.notify_one();
    return true;
}

void CIfsInfoWorker::Cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending.reset();
        CancelRunning();
    }
    m_wake.notify_one();
}

void CIfsInfoWorker::CancelRunning()
{
    if (m_pRunning)
        m_pRunning->Cancel();
}

void CIfsInfoWorker::Run()
{
    std::unique_lock lock(m_mutex);
    const auto superseded = [this] { return m_bStop || m_pending.has_value(); };
    for (;;) {
        m_wake.wait(lock, superseded);
        if (m_bStop)
            return;
        const Job job = std::move(*m_pending);
        m_pending.reset();
        m_pRunning = job.progress;
        lock.unlock();
        const CAttractorBox box(job.maps);
        m_delivery.box(job.generation, box);
        lock.lock();
        // The count waits for still pages; a newer job or the end takes its place.
        const auto dropped = [&] { return superseded() || job.progress->IsCancelled(); };
        if (!box.IsBounded() || m_wake.wait_until(lock, job.measureAfter, dropped)) {
            m_pRunning.reset();
            continue;
        }
        lock.unlock();
        CBoxDimension::Result result;
        bool finished = false;
        try {
            finished =
                CBoxDimension::Measure(job.maps, box.Outer(), job.threads, *job.progress, result);
        } catch (const std::bad_alloc&) {
            // Its masks could not be had: the figure stays unknown, the program goes on.
            result = {};
            finished = true;
        }
        if (finished)
            m_delivery.measured(job.generation, result);
        lock.lock();
        m_pRunning.reset();
    }
}
