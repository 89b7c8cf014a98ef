#pragma once

#include <functional>

// Polls `done` every 50 ms until it holds or `timeoutMs` has passed; for
// conditions that another process or thread makes true.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);
