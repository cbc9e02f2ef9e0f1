/*
 * Shares a job's bands between a fixed set of worker threads and the caller. run() publishes the
 * job under the mutex and bumps the round to wake the workers, then all threads take band numbers
 * from one atomic counter. The last worker out signals run(), which returns only then. There is
 * one job slot, so calls to run() must not overlap.
 */
#include "engine/render/BandPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

struct BandPool::Shared {
    std::mutex m;
    std::condition_variable wake, done;
    const std::function<void(int)>* job = nullptr;
    int bands = 0;
    std::atomic<int> next{0};
    int busy = 0;                 // workers still inside the current job
    unsigned long long round = 0; // bumped for every job
    bool stop = false;
    std::vector<std::thread> workers;

    void work(int b0) {
        (void)b0;
        // Each number is handed out once, and every thread overshoots once to learn it is
        // finished: four threads on 4 bands leave next at 8.
        for (int b; (b = next.fetch_add(1)) < bands;) (*job)(b);
    }
};

BandPool& BandPool::instance() {
    static BandPool pool;
    return pool;
}

BandPool::BandPool() : shared_(new Shared) {
    // A handful is enough: past four bands the frame's memory traffic, not
    // the arithmetic, sets the pace.
    unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 for unknown; the clamp makes that 1, so no workers start
    // and run() loops inline.
    threads_ = static_cast<int>(std::clamp(hw, 1u, 4u));
    Shared* s = shared_;
    for (int i = 1; i < threads_; ++i) {
        s->workers.emplace_back([s] {
            unsigned long long seen = 0;
            for (;;) {
                std::unique_lock<std::mutex> lock(s->m);
                s->wake.wait(lock, [&] { return s->stop || s->round != seen; });
                if (s->stop) return;
                seen = s->round;
                lock.unlock();
                s->work(0);
                lock.lock();
                if (--s->busy == 0) s->done.notify_one();
            }
        });
    }
}

BandPool::~BandPool() {
    {
        std::lock_guard<std::mutex> lock(shared_->m);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
    for (auto& t : shared_->workers) t.join();
    delete shared_;
}

void BandPool::run(int bands, const std::function<void(int)>& job) {
    if (bands <= 0) return;
    Shared* s = shared_;
    if (threads_ == 1 || bands == 1) {
        for (int b = 0; b < bands; ++b) job(b);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->job = &job;
        s->bands = bands;
        s->next.store(0);
        // Counts every worker, even one that will find no band left, so none can still be reading
        // job when run() returns.
        s->busy = static_cast<int>(s->workers.size());
        ++s->round;
    }
    s->wake.notify_all();
    s->work(0);
    std::unique_lock<std::mutex> lock(s->m);
    s->done.wait(lock, [&] { return s->busy == 0; });
    s->job = nullptr;
}

}  // namespace engine
