// A small program for the window tests: a class, a few functions and every kind of loop.
#include <cstdio>

class Stack {
public:
  void push(int v) {
    if (top < 16) {
      items[top++] = v;
    } else {
      std::printf("full\n");
    }
  }
  int pop() { return top > 0 ? items[--top] : -1; }

private:
  int items[16];
  int top = 0;
};

int sum_to(int n) {
  int s = 0;
  for (int i = 1; i <= n; i++) {
    s += i;
  }
  return s;
}

int main() {
  Stack st;
  int i = 0;
  while (i < 5) {
    st.push(sum_to(i));
    i++;
  }
  do {
    i = st.pop();
  } while (i > 0);
  switch (i) {
    case -1:
      std::printf("empty\n");
      break;
    default:
      break;
  }
  return 0;
}
