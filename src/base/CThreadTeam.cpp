#include "CThreadTeam.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace {

thread_local CThreadTeam* t_pCurrentTeam = nullptr;

} // namespace

void CThreadTeam::Jobs::Add()
{
    const std::lock_guard lock(m_mutex);
    ++m_nRunning;
}

void CThreadTeam::Jobs::Done()
{
    const std::lock_guard lock(m_mutex);
    if (--m_nRunning == 0)
        m_allDone.notify_all();
}

void CThreadTeam::Jobs::Wait()
{
    std::unique_lock lock(m_mutex);
    m_allDone.wait(lock, [this] { return m_nRunning == 0; });
}

CThreadTeam::Use::Use(CThreadTeam& team) : m_pPrevious(t_pCurrentTeam)
{
    t_pCurrentTeam = &team;
}

CThreadTeam::Use::~Use()
{
    t_pCurrentTeam = m_pPrevious;
}

CThreadTeam* CThreadTeam::Current()
{
    return t_pCurrentTeam;
}

CThreadTeam::CThreadTeam(int threads)
{
    try {
        m_members.reserve(std::size_t(std::max(threads, 0)));
        m_threads.reserve(std::size_t(std::max(threads, 0)));
        while (int(m_threads.size()) < threads) {
            Member& member = *m_members.emplace_back(std::make_unique<Member>());
            m_threads.emplace_back([this, &member] { Serve(member); });
            const std::lock_guard lock(m_mutex);
            m_free.push_back(&member);
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

CThreadTeam::~CThreadTeam()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bEnding = true;
        for (const auto& member : m_members)
            member->wake.notify_one();
    }
    m_threads.clear(); // a jthread joins as it ends
}

bool CThreadTeam::Start(std::function<void()>& job, Jobs& jobs)
{
    const std::lock_guard lock(m_mutex);
    if (m_free.empty() || m_bEnding)
        return false;
    Member& member = *m_free.back();
    m_free.pop_back();
    jobs.Add();
    member.job = std::move(job);
    member.jobs = &jobs;
    member.wake.notify_one();
    return true;
}

void CThreadTeam::Serve(Member& member)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        member.wake.wait(lock, [&] { return member.job || m_bEnding; });
        if (!member.job)
            return;
        std::function<void()> job = std::move(member.job);
        member.job = nullptr;
        Jobs& jobs = *member.jobs;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        // Free again before its owner learns that the job is done, so that the owner's next
        // jobs find the whole team free.
        m_free.push_back(&member);
        lock.unlock();
        jobs.Done();
        lock.lock();
    }
}
