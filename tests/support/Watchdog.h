#pragma once

// Ends the test program when a step that must finish quickly (reading a FIFO, parsing an
// entity bomb) hangs instead, so a regression fails the run rather than stalling it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace morviktest
{

class Watchdog
{
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : guard(
              [this, what = std::move(what), limit]
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  if (!finished.wait_for(lock, limit, [this] { return done; }))
                  {
                      std::fprintf(stderr, "watchdog: %s did not finish within %lld s\n",
                                   what.c_str(), static_cast<long long>(limit.count()));
                      std::fflush(stderr);
                      std::_Exit(3);
                  }
              })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        finished.notify_one();
        guard.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};

} // namespace morviktest
