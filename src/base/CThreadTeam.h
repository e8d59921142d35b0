#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept waiting for work, for a job of about a millisecond run again and again (the
// canvas's coloured picture, at every step of a drag): starting and joining 14 threads takes
// about half a millisecond, handing them work a few microseconds. While a thread holds a
// CThreadTeam::Use, the threads its CWorkerThreads start are the team's, as long as one is free.
// A thread that cannot be started is done without, as CWorkerThreads does; the team's threads
// end with it, after the work they have.
class CThreadTeam
{
public:
    // The jobs handed out and not yet done, which their owner waits for.
    class Jobs
    {
    public:
        void Add();
        void Done();
        // Returns when every job added is done.
        void Wait();

    private:
        std::mutex m_mutex;
        std::condition_variable m_allDone;
        int m_nRunning = 0;
    };

    // The team of the calling thread while this lives.
    class Use
    {
    public:
        explicit Use(CThreadTeam& team);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        CThreadTeam* m_pPrevious;
    };

    // Starts up to `threads` threads.
    explicit CThreadTeam(int threads);
    ~CThreadTeam();
    CThreadTeam(const CThreadTeam&) = delete;
    CThreadTeam& operator=(const CThreadTeam&) = delete;

    // The team the calling thread uses, or none.
    static CThreadTeam* Current();
    int Threads() const { return int(m_threads.size()); }
    // Hands `job` to a free thread of the team, which counts it in `jobs` until it is done;
    // false, with `job` untouched, when none is free.
    bool Start(std::function<void()>& job, Jobs& jobs);

private:
    struct Member
    {
        std::condition_variable wake;
        std::function<void()> job;
        Jobs* jobs = nullptr;
    };
    void Serve(Member& member);

    std::mutex m_mutex;
    bool m_bEnding = false;
    std::vector<std::unique_ptr<Member>> m_members;
    std::vector<Member*> m_free;
    std::vector<std::jthread> m_threads;
};
