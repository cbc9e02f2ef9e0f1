#pragma once
#include <functional>

namespace engine {

// A few worker threads that split one job into horizontal bands of the
// frame. Used by the software renderer to draw a frame's sprites in
// parallel: each band is drawn by one thread, in the same order as a single
// thread would, so the picture is identical.
class BandPool {
public:
    static BandPool& instance();

    // Threads that take part in run(), the calling thread included.
    int threads() const { return threads_; }
    // Calls job(b) for every b in [0, bands) and returns when all are done.
    void run(int bands, const std::function<void(int)>& job);

    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;
    ~BandPool();

private:
    BandPool();
    struct Shared;
    Shared* shared_;
    int threads_ = 1;
};

}  // namespace engine
