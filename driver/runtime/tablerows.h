/*
 * Builds the initializer list of a lookup table at compile time by applying a rule f to
 * consecutive indexes, sixteen to a row.
 */
#pragma once

// Expands to f(0), f(1), ... f(255): a 256-entry table built by a rule.
#define NOX_TABLE_ROW16(f, n)                                                                  \
    f(n + 0), f(n + 1), f(n + 2), f(n + 3), f(n + 4), f(n + 5), f(n + 6), f(n + 7), f(n + 8),  \
        f(n + 9), f(n + 10), f(n + 11), f(n + 12), f(n + 13), f(n + 14), f(n + 15)
// The rule receives a sum such as 32 + 5, not 37, so a macro passed as f must put its argument in
// parentheses. Rows must stay in ascending order, since an entry's place is its index.
#define NOX_TABLE_256(f)                                                                       \
    NOX_TABLE_ROW16(f, 0), NOX_TABLE_ROW16(f, 16), NOX_TABLE_ROW16(f, 32),                     \
        NOX_TABLE_ROW16(f, 48), NOX_TABLE_ROW16(f, 64), NOX_TABLE_ROW16(f, 80),                \
        NOX_TABLE_ROW16(f, 96), NOX_TABLE_ROW16(f, 112), NOX_TABLE_ROW16(f, 128),              \
        NOX_TABLE_ROW16(f, 144), NOX_TABLE_ROW16(f, 160), NOX_TABLE_ROW16(f, 176),             \
        NOX_TABLE_ROW16(f, 192), NOX_TABLE_ROW16(f, 208), NOX_TABLE_ROW16(f, 224),             \
        NOX_TABLE_ROW16(f, 240)
// The same for a 128-entry table; the last row starts at 112 and ends with f(127).
#define NOX_TABLE_128(f)                                                                       \
    NOX_TABLE_ROW16(f, 0), NOX_TABLE_ROW16(f, 16), NOX_TABLE_ROW16(f, 32),                     \
        NOX_TABLE_ROW16(f, 48), NOX_TABLE_ROW16(f, 64), NOX_TABLE_ROW16(f, 80),                \
        NOX_TABLE_ROW16(f, 96), NOX_TABLE_ROW16(f, 112)
