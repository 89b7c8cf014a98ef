/*
 * Polls a condition with short sleeps between tries, on a clock that changes to the system time do
 * not affect.
 */
#include "waituntil.h"

#include <chrono>
#include <thread>

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(5);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // The last check catches a condition that came true during the final sleep.
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}
