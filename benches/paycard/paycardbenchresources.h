#pragma once

// The window's style sheet and icon live in a static library: the program and
// its tests register them once before the first window.
void initPaycardBenchResources();
