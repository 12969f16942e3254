/*
 * Runs posted jobs one after another on a thread of its own. Queue and stop flag share one mutex,
 * which is released before a job runs, so post() stays possible during a long job.
 */
#include "shell/command_worker.hpp"

namespace kavelo::shell {

// The thread member is declared last, so run() finds the mutex, the queue and the flag already
// built.
CommandWorker::CommandWorker() : thread_([this] { run(); }) {}

CommandWorker::~CommandWorker() { stop(); }

bool CommandWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void CommandWorker::close() {
    std::deque<std::function<void()>> never_run;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Swapped out so that the dropped jobs are destroyed only after the lock is released.
        never_run.swap(jobs_);
    }
    wake_.notify_one();
}

void CommandWorker::wait() {
    if (thread_.joinable()) thread_.join();
}

void CommandWorker::stop() {
    close();
    wait();
}

void CommandWorker::run() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace kavelo::shell
