// Caption and value lists of the models driven by the fiscal-storage register
// driver: the classic places plus the storage's own data.
#include "modeltables.h"

namespace Nox {
namespace Regn {
namespace ModelTables {

namespace {

const ValueMapEntry onOff[] = {{0, L"Нет"}, {1, L"Да"}, {-1, nullptr}};
// These codes are single bits, not consecutive numbers, so a code is no index: 8 is the fourth
// entry.
const ValueMapEntry taxSystem[] = {
    {1, L"ОСН"}, {2, L"УСН доход"}, {4, L"УСН доход минус расход"}, {8, L"ЕНВД"}, {16, L"ЕСХН"}, {32, L"Патент"},
    {-1, nullptr}};

// Caption 0 has 4 as its second number here and 6 in the classic list, so the two files' lists are
// not interchangeable.
const Trfk captions[] = {
    {0, 4, 1, 1, 9, 0, nullptr},  {1, 4, 2, 1, 9, 0, nullptr},  {2, 4, 3, 1, 9, 0, nullptr},
    {3, 4, 4, 1, 9, 0, nullptr},  {4, 4, 5, 1, 9, 0, nullptr},  {5, 4, 6, 1, 9, 0, nullptr},
    {6, 3, 1, 1, 1, 0, nullptr},  {7, 3, 2, 1, 1, 0, nullptr},  {36, 3, 1, 2, 9, 0, nullptr},
    {37, 3, 2, 2, 9, 0, nullptr},
    {-1, 0, 0, 0, 0, 0, nullptr},
};

// Value 100 is in this list and not in the classic one. The row with -1 must stay last, because
// the list carries no length.
const Trfk values[] = {
    {0, 2, 1, 1, 19, 0, nullptr},   {10, 2, 1, 12, 2, 0, onOff},   {15, 8, 1, 1, 3, 0, nullptr},
    {16, 8, 2, 1, 3, 0, nullptr},   {100, 18, 1, 5, 2, 0, taxSystem},
    {-1, 0, 0, 0, 0, 0, nullptr},
};

// The tables sit in the record by value, so the pointer that storage returns stays valid as long
// as records does.
struct Record {
    Model model;
    Tables tables;
};

// Models 90 and 92 use the record of 91.
const Record records[] = {
    {67, {nullptr, captions, nullptr, values}}, {78, {nullptr, captions, nullptr, values}},
    {81, {nullptr, captions, nullptr, values}}, {63, {nullptr, captions, nullptr, values}},
    {57, {nullptr, captions, nullptr, values}}, {61, {nullptr, captions, nullptr, values}},
    {77, {nullptr, captions, nullptr, values}}, {80, {nullptr, captions, nullptr, values}},
    {64, {nullptr, captions, nullptr, values}}, {62, {nullptr, captions, nullptr, values}},
    {75, {nullptr, captions, nullptr, values}}, {69, {nullptr, captions, nullptr, values}},
    {72, {nullptr, captions, nullptr, values}}, {82, {nullptr, captions, nullptr, values}},
    {84, {nullptr, captions, nullptr, values}}, {86, {nullptr, captions, nullptr, values}},
    {89, {nullptr, captions, nullptr, values}}, {91, {nullptr, captions, nullptr, values}},
    {74, {nullptr, captions, nullptr, values}}, {79, {nullptr, captions, nullptr, values}},
    {76, {nullptr, captions, nullptr, values}},
};

}  // namespace

const Tables *storage(Model model)
{
    // This must come before the search: 90 and 92 have no record, so without it they would give
    // null and the factory would refuse them. With it 92 becomes 91 and gets the address of that
    // model's tables.
    if (model == 90 || model == 92)
        model = 91;
    for (const Record &r : records)
        if (r.model == model)
            return &r.tables;
    return nullptr;
}

}  // namespace ModelTables
}  // namespace Regn
}  // namespace Nox
