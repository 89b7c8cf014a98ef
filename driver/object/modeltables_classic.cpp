// Caption and value lists of the models driven by the classic register driver.
#include "modeltables.h"

namespace Nox {
namespace Regn {
namespace ModelTables {

namespace {

// Each choice list pairs a number with its text and ends at {-1, nullptr}, so it needs no count.
// These lists are private to the file and separate from those of the same names in ValueMaps; a
// text changed in one place stays as it was in the other.
const ValueMapEntry paymentTypeUse[] = {
    {0, L"Тип оплаты запрещён"}, {1, L"Контроль отключать нельзя"}, {2, L"Контроль отключать можно"}, {-1, nullptr}};
const ValueMapEntry taxKind[] = {
    {0, L"Налоги запрещены"},          {1, L"На весь чек"},
    {2, L"На каждую регистрацию"},     {3, L"На весь чек без печати суммы"},
    {4, L"На каждую регистрацию без печати суммы"}, {-1, nullptr}};
const ValueMapEntry discountMode[] = {
    {0, L"Запрещены"}, {1, L"Разрешены на весь чек"}, {2, L"Разрешены на позицию"}, {3, L"Разрешены все"}, {-1, nullptr}};
const ValueMapEntry onOff[] = {{0, L"Нет"}, {1, L"Да"}, {-1, nullptr}};

// Header lines 1-6, then the cashier passwords and names.
const Trfk captions[] = {
    {0, 6, 1, 1, 9, 0, nullptr},  {1, 6, 2, 1, 9, 0, nullptr},  {2, 6, 3, 1, 9, 0, nullptr},
    {3, 6, 4, 1, 9, 0, nullptr},  {4, 6, 5, 1, 9, 0, nullptr},  {5, 6, 6, 1, 9, 0, nullptr},
    {6, 3, 1, 1, 1, 0, nullptr},  {7, 3, 2, 1, 1, 0, nullptr},  {8, 3, 3, 1, 1, 0, nullptr},
    {9, 3, 4, 1, 1, 0, nullptr},  {36, 3, 1, 2, 9, 0, nullptr}, {37, 3, 2, 2, 9, 0, nullptr},
    {38, 3, 3, 2, 9, 0, nullptr}, {39, 3, 4, 2, 9, 0, nullptr},
    {-1, 0, 0, 0, 0, 0, nullptr},
};

// The first numbers have gaps, 3 is followed by 9, so a row's position does not give its number.
// Rows with a fixed set of choices point at a list above, the others hold null.
const Trfk values[] = {
    {0, 2, 1, 1, 19, 0, nullptr},      {1, 2, 1, 2, 2, 0, paymentTypeUse}, {2, 2, 1, 3, 2, 0, paymentTypeUse},
    {3, 2, 1, 4, 2, 0, paymentTypeUse}, {9, 2, 1, 11, 2, 0, taxKind},      {10, 2, 1, 12, 2, 0, onOff},
    {11, 4, 1, 1, 2, 0, discountMode}, {15, 8, 1, 1, 3, 0, nullptr},      {16, 8, 2, 1, 3, 0, nullptr},
    {17, 8, 3, 1, 3, 0, nullptr},      {18, 8, 4, 1, 3, 0, nullptr},
    {-1, 0, 0, 0, 0, 0, nullptr},
};

struct Record {
    Model model;
    Tables tables;
};

// Every record points at the same two lists, so a changed row there changes all 15 models. Keep
// the initializers constant: the factory's driver table calls classic while the program loads,
// perhaps before run-time initializers here would have run.
const Record records[] = {
    {14, {nullptr, captions, nullptr, values}}, {15, {nullptr, captions, nullptr, values}},
    {24, {nullptr, captions, nullptr, values}}, {27, {nullptr, captions, nullptr, values}},
    {30, {nullptr, captions, nullptr, values}}, {31, {nullptr, captions, nullptr, values}},
    {32, {nullptr, captions, nullptr, values}}, {35, {nullptr, captions, nullptr, values}},
    {47, {nullptr, captions, nullptr, values}}, {51, {nullptr, captions, nullptr, values}},
    {52, {nullptr, captions, nullptr, values}}, {53, {nullptr, captions, nullptr, values}},
    {54, {nullptr, captions, nullptr, values}}, {73, {nullptr, captions, nullptr, values}},
    {71, {nullptr, captions, nullptr, values}},
};

}  // namespace

const Tables *classic(Model model)
{
    // r must be a reference, since the address returned has to point into records and not into a
    // loop copy.
    for (const Record &r : records)
        if (r.model == model)
            return &r.tables;
    return nullptr;
}

}  // namespace ModelTables
}  // namespace Regn
}  // namespace Nox
