// The thread on which the program's own commands run: one at a time, in the
// order in which they arrive, so that the main thread keeps the window alive
// while a long command (a merge with its PDF/A-1b conversion) runs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kavelo::shell {

class CommandWorker {
public:
    CommandWorker();
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Queues a job behind those already waiting; false (and the job is
    // dropped) once the worker stops.
    bool post(std::function<void()> job);

    // Takes no further job and drops those that wait (destroyed on the
    // calling thread); the running one goes on.
    void close();

    // Waits for the running job to end; after close().
    void wait();

    // close(), then wait().
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kavelo::shell
