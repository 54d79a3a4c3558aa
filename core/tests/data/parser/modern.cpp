// C++17: if constexpr (also behind a macro), lambdas and brace initialisers inside a
// condition's parentheses.
#include <algorithm>
#include <cstddef>
#include <vector>

#define ZENT_CONSTEXPR constexpr

template <typename T>
int width(const T& value)
{
    // Chosen at compile time for each T: width('a') returns 1 here.
    if constexpr (sizeof(T) == 1)
        return 1;
    else if constexpr (sizeof(T) <= 4) {
        return static_cast<int>(sizeof value);
    }
    // Only types wider than 4 bytes get past the tests above; an 8-byte double fails this one too
    // and returns 8.
    if ZENT_CONSTEXPR (sizeof(T) > 8)
        return 16;
    return 8;
}

int count_positive(const std::vector<int>& v)
{
    int n = 0;
    if (std::any_of(v.begin(), v.end(), [](int x) { return x > 0; })) {
        // Stops once an element before i is below -100, so {5, -200, 7} counts only the 5.
        for (std::size_t i = 0; i < v.size() && std::none_of(v.begin(), v.begin() + i, [](int x) { return x < -100; }); ++i) {
            if (v[i] > 0) ++n;
        }
    }
    // The list's maximum is 3, so a count of 5 drops to 3.
    while (n > std::max({1, 2, 3}))
        n -= 1;
    return n + width('a') + width(1.0);
}
