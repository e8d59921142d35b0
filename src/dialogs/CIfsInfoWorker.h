#pragma once

#include "model/CAttractorBox.h"
#include "model/CCopyPage.h"
#include "render/CBoxDimension.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CExportProgress;

// The slow figures of IFS 信息 on one thread of their own, always for the newest maps: the
// attractor's box at once, then, once the maps have been still long enough, its box-counting
// dimension. A new job replaces the one waiting and cancels the one running, and posting never
// waits for a running job, so the window's thread goes on while the figures are made.
class CIfsInfoWorker
{
public:
    struct Job
    {
        int generation = 0;
        std::vector<CCopyPage::Coefficients> maps; // finite coefficients
        // The box count starts no earlier: a drag posts a job at every step, and the count
        // would take the processors from the canvas.
        std::chrono::steady_clock::time_point measureAfter;
        int threads = 1;
        std::shared_ptr<CExportProgress> progress;
    };

    // Called on the worker's thread, with the generation of the job they are of.
    struct Delivery
    {
        std::function<void(int generation, const CAttractorBox& box)> box;
        std::function<void(int generation, const CBoxDimension::Result& result)> measured;
    };

    explicit CIfsInfoWorker(Delivery delivery);
    // Cancels the job running and joins the thread.
    ~CIfsInfoWorker();
    CIfsInfoWorker(const CIfsInfoWorker&) = delete;
    CIfsInfoWorker& operator=(const CIfsInfoWorker&) = delete;

    // Makes `job` the next one; false when the thread could not be started (a process limit),
    // and nothing will be delivered for it.
    bool Post(Job job);
    // Drops the job waiting and cancels the one running.
    void Cancel();

private:
    void Run();
    void CancelRunning();

    const Delivery m_delivery;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;
    std::shared_ptr<CExportProgress> m_pRunning;
    bool m_bStop = false;
    std::thread m_thread;
};
