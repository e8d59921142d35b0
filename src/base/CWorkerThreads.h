#pragma once

#include "CThreadTeam.h"

#include <algorithm>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// The threads a job starts beside the calling one. A thread that cannot be started (a memory or
// process limit of the system) is no failure: the job runs on those that did start, so a job
// that uses this gives the same result on any number of them. While the calling thread uses a
// CThreadTeam, the team's free threads take the work before any thread is started. The threads
// are joined by Join() or when this ends; what their work refers to must outlive them.
class CWorkerThreads
{
public:
    CWorkerThreads() = default;
    ~CWorkerThreads() { Join(); }
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;

    // Starts a copy of work() on a thread of its own; false, with nothing started, when none
    // can be.
    template <typename Work> bool StartOne(const Work& work)
    {
        // std::thread reports a thread the system refuses (EAGAIN: no memory for its stack, or
        // the process limit) as system_error; the copy of the work can fail as well.
        try {
            std::function<void()> job(work);
            if (CThreadTeam* team = CThreadTeam::Current(); team && team->Start(job, m_teamJobs))
                return true;
            m_threads.emplace_back(std::move(job));
            return true;
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        return false;
    }

    // Starts a copy of work(n) for n = 1 .. count - 1, each on a thread of its own, until one
    // cannot be started: the job's threads with the calling one, numbered 0 .. result - 1 (at
    // least 1).
    template <typename Work> int StartUpTo(int count, const Work& work)
    {
        int threads = 1;
        try {
            m_threads.reserve(m_threads.size() + std::size_t(std::max(count, 1) - 1));
        } catch (const std::bad_alloc&) {
            return threads;
        }
        while (threads < count && StartOne([work, n = threads] { work(n); }))
            ++threads;
        return threads;
    }

    // Waits for every thread started.
    void Join();

private:
    std::vector<std::jthread> m_threads;
    CThreadTeam::Jobs m_teamJobs;
};
