// Lambdas passed to calls, with statements of their own.
#include <algorithm>
#include <vector>

int count_odd(const std::vector<int>& v) {
    int odd = 0;
    std::for_each(v.begin(), v.end(), [&odd](int x) {
        switch (x % 2) {
            case 1: ++odd; break;
            default: break;
        }
    });
    if (odd > 0) {
        std::sort(v.begin(), v.end(), [](int a, int b) { if (a < b) return true; return false; });
    }
    return odd;
}
