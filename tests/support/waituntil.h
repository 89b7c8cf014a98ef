#pragma once
// No Qt: driver tests and Qt tests share this one bounded wait.

#include <functional>

// Long enough for a loaded machine; a passing test never waits it out.
constexpr int kBoundedWaitMs = 30000;

// Polls `done` until it holds or `timeoutMs` has passed; for conditions that
// another process or thread makes true. Returns whether it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = kBoundedWaitMs);
