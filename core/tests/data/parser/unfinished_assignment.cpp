// Statements left without their ";" before a loop or a branch, and initialisers that
// hold braces of their own.
#include <vector>

static int table[] = {1, 2, 3};

int sum(const std::vector<int>& list, int limit) {
    int total = 0:
    for (auto v : list) {
        if (v > limit) break;
        total += v;
    }
    int last = total:
    while (last > limit) {
        last /= 2;
    }
    auto twice = [](int x) { if (x < 0) return 0; return 2 * x; };
    int* copy = new int[2] {1, 2};
    if (copy[0] == 1) {
        total += twice(copy[1]);
    }
    delete[] copy;
    return total;
}
