// How long each register's content is, for the registers the tests leave unset.
#include "registermodel.h"

#include <map>

namespace regnemu {

// Gives the length in bytes, and 8 for a number not in the table, such as 19. The table is built
// once, on the first call, and is not changed afterwards.
size_t registerLength(int number)
{
    static const std::map<int, size_t> lengths = [] {
        std::map<int, size_t> m;
        // Assigns rather than inserts, so if a number were listed twice the later length would
        // win.
        auto set = [&m](std::initializer_list<int> numbers, size_t length) {
            for (int n : numbers)
                m[n] = length;
        };
        set({1, 2, 3, 4, 5, 10, 12, 13, 14, 31, 32, 46}, 6);
        set({6, 7, 8, 9, 16, 25, 21, 26, 50}, 2);
        set({15, 29, 36, 39, 59}, 1);
        set({17, 53}, 6);
        set({11, 18, 22, 30, 40, 56}, 7);
        set({20, 52}, 15);
        set({23, 43, 44, 54}, 3);
        set({27}, 16);
        set({28, 48, 58, 65}, 10);
        set({33, 34, 35, 63}, 4);
        set({38, 45, 57, 66, 67}, 5);
        set({41, 42, 70}, 12);
        set({47}, 17);
        set({51}, 23);
        return m;
    }();
    auto found = lengths.find(number);
    return found == lengths.end() ? 8 : found->second;
}

}  // namespace regnemu
