/*
 * Runs an AbstractRoutine on a pthread and supplies the recursive lock with its scope holder.
 * start_thread hands the object to run, which enters loop; the atomic flags carry a stop request
 * in and the finished state out. The routine must outlive the thread, because only a raw pointer
 * to it is kept.
 */
#include "noxthread.h"

#include "sysutils.h"

AbstractThread *AbstractThread::create(AbstractRoutine *routine, bool)
{
    return new LinuxThread(routine);
}

LinuxThread::LinuxThread(AbstractRoutine *routine)
    : m_routine(routine)
{
}

LinuxThread::~LinuxThread()
{
    // Joining here keeps loop from using the members of a destroyed object.
    stop_thread();
}

int LinuxThread::start_thread(int interval, int count)
{
    m_flags.fetch_and(~Stopped);
    m_count = count;
    m_interval = interval;
    if (pthread_create(&m_handle, m_attributes, &LinuxThread::run, this) == 0)
        m_flags.fetch_or(Created);
    return 0;
}

// The join waits for the current pass and a running pause to end, so the routine must not call
// this on its own thread.
int LinuxThread::stop_thread()
{
    if (m_flags & Created) {
        m_flags.fetch_or(Stopped);
        pthread_join(m_handle, nullptr);
        m_flags.fetch_and(~Created);
    }
    return 0;
}

int LinuxThread::flags()
{
    return m_flags;
}

int LinuxThread::request_stop()
{
    m_flags.fetch_or(Stopped);
    return 0;
}

void *LinuxThread::run(void *self)
{
    static_cast<LinuxThread *>(self)->loop();
    return nullptr;
}

void LinuxThread::loop()
{
    if (m_count != 0) {
        for (;;) {
            m_routine->thread_routine();
            if (m_count > 0)
                --m_count;
            // Tested only after a pass, so a stop requested during the pause still gets one last
            // pass if passes remain.
            if (m_flags & Stopped)
                break;
            if (m_interval == 0) {
                if (m_count == 0)
                    break;
                continue;
            }
            // The pause follows the last pass too: start_thread(100, 2) runs, sleeps, runs, sleeps
            // and ends.
            Nox::Utils::sleep_msec(m_interval);
            if (m_count == 0)
                break;
        }
    }
    m_flags.fetch_or(Finished);
}

AbstractCriticalSection *AbstractCriticalSection::create()
{
    return new LinuxCriticalSection;
}

LinuxCriticalSection::LinuxCriticalSection()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

LinuxCriticalSection::~LinuxCriticalSection()
{
    pthread_mutex_destroy(&m_mutex);
}

void LinuxCriticalSection::enter()
{
    pthread_mutex_lock(&m_mutex);
}

void LinuxCriticalSection::leave()
{
    pthread_mutex_unlock(&m_mutex);
}

bool LinuxCriticalSection::tryEnter()
{
    return pthread_mutex_trylock(&m_mutex) == 0;
}

ScopedCriticalSectionLocker::ScopedCriticalSectionLocker(AbstractCriticalSection *lock)
    : m_lock(lock)
{
    if (m_lock)
        m_lock->enter();
}

ScopedCriticalSectionLocker::~ScopedCriticalSectionLocker()
{
    if (m_lock)
        m_lock->leave();
}
