/*
 * Runs small routines on real threads to check pass counts, state flags, stopping and restarting,
 * and the recursive lock. The test thread watches atomics and flags through bounded waits, then
 * calls stop_thread before it reads final values. Lock ownership is probed from a second thread,
 * since the owner itself can always enter again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "noxthread.h"
#include "sysutils.h"
#include "waituntil.h"

namespace {

struct CountingRoutine : AbstractRoutine {
    // Atomic because the worker increments it while the test thread reads it.
    std::atomic<int> passes{0};
    AbstractThread *self = nullptr;
    // The count starts at 1, so -1 never matches and self may stay null. With any positive value
    // self must be set before the thread starts.
    int stopAfter = -1;

    void thread_routine() override
    {
        if (++passes == stopAfter)
            self->request_stop();
    }
};

bool waitForFlag(AbstractThread &thread, int flag)
{
    return waitUntil([&] { return (thread.flags() & flag) != 0; });
}

} // namespace

TEST(Threads, CountBoundsThePasses)
{
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        CountingRoutine routine;
        std::unique_ptr<AbstractThread> thread(AbstractThread::create(&routine, false));
        EXPECT_EQ(thread->flags(), AbstractThread::Stopped);
        EXPECT_EQ(thread->start_thread(0, count), 0);
        EXPECT_TRUE(thread->flags() & AbstractThread::Created);
        EXPECT_FALSE(thread->flags() & AbstractThread::Stopped);
        ASSERT_TRUE(waitForFlag(*thread, AbstractThread::Finished));
        // A count of 0 still reaches Finished, with no pass made.
        EXPECT_EQ(routine.passes, count);
        thread->stop_thread();
        // Created outlasts Finished; stop_thread is what clears it.
        EXPECT_EQ(thread->flags() & AbstractThread::Created, 0);
    }
}

TEST(Threads, EndlessThreadRunsUntilStopped)
{
    CountingRoutine routine;
    std::unique_ptr<AbstractThread> thread(AbstractThread::create(&routine, true));
    thread->start_thread(0, -1);
    ASSERT_TRUE(waitUntil([&] { return routine.passes >= 100; }));
    EXPECT_FALSE(thread->flags() & AbstractThread::Finished);
    thread->stop_thread();
    EXPECT_TRUE(thread->flags() & AbstractThread::Finished);
    EXPECT_TRUE(thread->flags() & AbstractThread::Stopped);
    // Once stop_thread has returned the count must be final; the sleep gives a surviving worker
    // time to show itself.
    const int passes = routine.passes;
    Nox::Utils::sleep_msec(5);
    EXPECT_EQ(routine.passes, passes);

    // A stopped thread may be started again.
    thread->start_thread(0, 2);
    ASSERT_TRUE(waitUntil([&] { return routine.passes >= passes + 2; }));
    thread->stop_thread();
    // The routine's counter is not reset by a restart, so the two new passes add to the old total.
    EXPECT_EQ(routine.passes, passes + 2);
}

TEST(Threads, StopRequestFromInsideEndsAfterThatPass)
{
    CountingRoutine routine;
    std::unique_ptr<AbstractThread> thread(AbstractThread::create(&routine, true));
    routine.self = thread.get();
    routine.stopAfter = 3;
    thread->start_thread(1, -1);
    ASSERT_TRUE(waitForFlag(*thread, AbstractThread::Finished));
    EXPECT_EQ(routine.passes, 3);
    // A request from inside ends the loop but leaves Created set until the outer stop_thread.
    EXPECT_TRUE(thread->flags() & AbstractThread::Created);
    thread->stop_thread();
    EXPECT_EQ(thread->flags() & AbstractThread::Created, 0);
}

TEST(Threads, StopWithoutStartReturnsAtOnce)
{
    CountingRoutine routine;
    std::unique_ptr<AbstractThread> thread(AbstractThread::create(&routine, false));
    EXPECT_EQ(thread->stop_thread(), 0);
    EXPECT_EQ(thread->flags(), AbstractThread::Stopped);
    EXPECT_EQ(routine.passes, 0);
}

namespace {

struct TryEnterRoutine : AbstractRoutine {
    AbstractCriticalSection *lock = nullptr;
    // Stays -1 if the pass never ran, which matches neither expected answer.
    std::atomic<int> result{-1};
    void thread_routine() override
    {
        const bool entered = lock->tryEnter();
        // The lock must be left by the thread that entered it, so the probe releases it here and
        // leaves its state unchanged.
        if (entered)
            lock->leave();
        result = entered ? 1 : 0;
    }
};

int tryFromAnotherThread(AbstractCriticalSection *lock)
{
    TryEnterRoutine routine;
    routine.lock = lock;
    std::unique_ptr<AbstractThread> thread(AbstractThread::create(&routine, false));
    thread->start_thread(0, 1);
    thread->stop_thread();
    return routine.result;
}

} // namespace

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    std::unique_ptr<AbstractCriticalSection> lock(AbstractCriticalSection::create());
    lock->enter();
    // The lock is now held twice, so the first leave below must still keep other threads out.
    EXPECT_TRUE(lock->tryEnter());
    EXPECT_EQ(tryFromAnotherThread(lock.get()), 0);
    lock->leave();
    EXPECT_EQ(tryFromAnotherThread(lock.get()), 0);
    lock->leave();
    EXPECT_EQ(tryFromAnotherThread(lock.get()), 1);

    {
        ScopedCriticalSectionLocker locker(lock);
        EXPECT_EQ(tryFromAnotherThread(lock.get()), 0);
    }
    EXPECT_EQ(tryFromAnotherThread(lock.get()), 1);
    // A null lock is accepted: construction and destruction then do nothing harmful.
    ScopedCriticalSectionLocker nothing(static_cast<AbstractCriticalSection *>(nullptr));
}
