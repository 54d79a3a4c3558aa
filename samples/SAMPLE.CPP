// A small C++ program to open in the editor: it becomes a diagram with one segment per
// function and class.
#include <cstdio>

class Counter {
public:
  Counter() : count(0) {}
  void add(int n) {
    if (n > 0) {
      count += n;
    } else {
      count -= n;
    }
  }
  int value() const { return count; }

private:
  int count;
};

int classify(int n) {
  switch (n % 3) {
    case 0:
      return 0;
    case 1:
      return 1;
    default:
      break;
  }
  return 2;
}

int main() {
  Counter c;
  for (int i = 0; i < 10; i++) {
    c.add(classify(i));
  }
  int left = c.value();
  while (left > 0) {
    left--;
  }
  do {
    std::printf("%d\n", c.value());
  } while (false);
  return 0;
}
