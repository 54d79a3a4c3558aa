// A small program with a class, a loop, a switch and a do-while.
class Counter {
public:
  int count;
private:
  int limit;
};

int classify(int value)
{
  switch (value) {
    case 0:
      return 0;
    default:
      break;
  }
  if (value > 10) {
    return 2;
  } else {
    return 1;
  }
}

int main()
{
  int total = 0;
  for (int i = 0; i < 5; i++) {
    total += classify(i);
  }
  while (total > 100) {
    total -= 100;
  }
  do {
    total++;
  } while (total < 3);
  return total;
}
