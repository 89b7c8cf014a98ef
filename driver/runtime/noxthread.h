#pragma once

#include <atomic>
#include <memory>
#include <pthread.h>

// The work one background thread runs: one pass per call.
class AbstractRoutine
{
public:
    virtual void thread_routine() = 0;

protected:
    ~AbstractRoutine() = default;
};

// A thread that calls its routine `count` times (negative: until stopped),
// pausing `interval` ms between passes.
class AbstractThread
{
public:
    enum Flags {
        Stopped = 1,  // not running, or asked to stop
        Created = 2,  // a thread exists and is not yet joined
        Finished = 4, // the thread's loop has ended
    };

    virtual ~AbstractThread() = default;
    virtual int start_thread(int interval, int count) = 0;
    virtual int stop_thread() = 0;
    virtual int flags() = 0;
    virtual int request_stop() = 0;

    // The flag is accepted for the callers' sake; Linux threads ignore it.
    static AbstractThread *create(AbstractRoutine *routine, bool flag);
};

class LinuxThread : public AbstractThread
{
public:
    LinuxThread(AbstractRoutine *routine);
    ~LinuxThread() override;

    int start_thread(int interval, int count) override;
    int stop_thread() override;
    int flags() override;
    int request_stop() override;

private:
    static void *run(void *self);
    void loop();

    std::atomic<int> m_flags{Stopped};
    std::atomic<int> m_count{0};
    std::atomic<int> m_interval{0};
    pthread_t m_handle{};
    pthread_attr_t *m_attributes = nullptr;
    AbstractRoutine *m_routine;
};

// A recursive lock: the holder may enter again and leaves as often as it entered.
class AbstractCriticalSection
{
public:
    virtual ~AbstractCriticalSection() = default;
    virtual void enter() = 0;
    virtual void leave() = 0;
    virtual bool tryEnter() = 0;

    static AbstractCriticalSection *create();
};

class LinuxCriticalSection : public AbstractCriticalSection
{
public:
    LinuxCriticalSection();
    ~LinuxCriticalSection() override;
    LinuxCriticalSection(const LinuxCriticalSection &) = delete;
    LinuxCriticalSection &operator=(const LinuxCriticalSection &) = delete;

    void enter() override;
    void leave() override;
    bool tryEnter() override;

private:
    pthread_mutex_t m_mutex;
};

// Holds a lock for the length of a block; a null lock is allowed and ignored.
class ScopedCriticalSectionLocker
{
public:
    explicit ScopedCriticalSectionLocker(AbstractCriticalSection *lock);
    explicit ScopedCriticalSectionLocker(const std::unique_ptr<AbstractCriticalSection> &lock)
        : ScopedCriticalSectionLocker(lock.get()) {}
    ~ScopedCriticalSectionLocker();
    ScopedCriticalSectionLocker(const ScopedCriticalSectionLocker &) = delete;
    ScopedCriticalSectionLocker &operator=(const ScopedCriticalSectionLocker &) = delete;

private:
    AbstractCriticalSection *m_lock;
};
