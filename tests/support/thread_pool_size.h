#pragma once

#include <QThreadPool>

namespace tessarine_testing {

// The global pool's size while it lives: a pool of one paints each frame in one pass.
class ThreadPoolSize {
public:
    explicit ThreadPoolSize(int threads) : before_(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~ThreadPoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(before_); }
    ThreadPoolSize(const ThreadPoolSize&) = delete;
    ThreadPoolSize& operator=(const ThreadPoolSize&) = delete;

private:
    int before_;
};

}  // namespace tessarine_testing
