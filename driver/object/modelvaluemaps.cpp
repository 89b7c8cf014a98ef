// The fixed choices of values, shared by the models' value lists.
#include "modeltables.h"

namespace Nox {
namespace Regn {
namespace ValueMaps {

const ValueMapEntry paymentTypeUse[] = {
    {0, L"Тип оплаты запрещён"}, {1, L"Контроль отключать нельзя"}, {2, L"Контроль отключать можно"}, {-1, nullptr}};
const ValueMapEntry taxKind[] = {{0, L"Налоги запрещены"},
                                 {1, L"На весь чек"},
                                 {2, L"На каждую регистрацию"},
                                 {3, L"На весь чек без печати суммы"},
                                 {4, L"На каждую регистрацию без печати суммы"},
                                 {-1, nullptr}};
const ValueMapEntry discountMode[] = {{0, L"Запрещены"},
                                      {1, L"Разрешены на весь чек"},
                                      {2, L"Разрешены на позицию"},
                                      {3, L"Разрешены все"},
                                      {-1, nullptr}};
const ValueMapEntry onOff[] = {{0, L"Нет"}, {1, L"Да"}, {-1, nullptr}};
const ValueMapEntry choices[] = {{0, L"0"}, {1, L"1"}, {2, L"2"}, {3, L"3"}, {-1, nullptr}};

}  // namespace ValueMaps
}  // namespace Regn
}  // namespace Nox
