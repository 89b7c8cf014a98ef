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
// The texts are what the driver reconnects at after the change, so only
// speeds its serial port can set are offered.
const ValueMapEntry portSpeeds[] = {{0, L"1200 бод"},   {1, L"2400 бод"},   {2, L"4800 бод"},
                                    {3, L"9600 бод"},   {4, L"19200 бод"},  {5, L"38400 бод"},
                                    {6, L"57600 бод"},  {7, L"115200 бод"}, {8, L"230400 бод"},
                                    {9, L"460800 бод"}, {10, L"921600 бод"}, {-1, nullptr}};

}  // namespace ValueMaps
}  // namespace Regn
}  // namespace Nox
