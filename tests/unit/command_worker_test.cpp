// The command thread runs its jobs one at a time, in the order they arrive.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/command_worker.hpp"

using namespace std::chrono_literals;

TEST(CommandWorker, OneAtATimeInArrivalOrderBesideTheCallingThread) {
    constexpr int count = 50;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> most_at_once{0};
    std::atomic<bool> on_caller{false};
    std::promise<void> last_done;
    const auto caller = std::this_thread::get_id();
    // Declared after what its jobs use, so that it has stopped before that
    // goes, also when a check below ends the test early.
    kavelo::shell::CommandWorker worker;
    for (int i = 0; i < count; ++i) {
        worker.post([&, i] {
            const int now = ++running;
            if (now > most_at_once) most_at_once = now;
            if (std::this_thread::get_id() == caller) on_caller = true;
            // Some work, so that an overlap would show; a pause rather than
            // a count of yields, which a busy machine stretches without end.
            std::this_thread::sleep_for(200us);
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
            if (i == count - 1) last_done.set_value();
        });
    }
    ASSERT_EQ(last_done.get_future().wait_for(30s), std::future_status::ready);
    std::vector<int> expected(count);
    for (int i = 0; i < count; ++i) expected[i] = i;
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(most_at_once.load(), 1);
    EXPECT_FALSE(on_caller.load());
}

TEST(CommandWorker, StopWaitsForTheRunningJobAndDropsTheWaitingOnes) {
    std::atomic<bool> first_finished{false};
    std::atomic<bool> second_ran{false};
    std::promise<void> first_started;
    std::promise<void> release;
    auto released = release.get_future().share();
    kavelo::shell::CommandWorker worker;
    worker.post([&] {
        first_started.set_value();
        released.wait();
        first_finished = true;
    });
    worker.post([&] { second_ran = true; });
    ASSERT_EQ(first_started.get_future().wait_for(30s), std::future_status::ready);
    // The release comes only once stop() has begun (the worker takes no
    // more jobs): stop() holds the caller until the first job has finished.
    std::thread releaser([&] {
        while (worker.post([] {})) std::this_thread::yield();
        release.set_value();
    });
    worker.stop();
    releaser.join();
    EXPECT_TRUE(first_finished.load());
    EXPECT_FALSE(second_ran.load());
}
