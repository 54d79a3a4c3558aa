// A small program for the batch runs: a class, a choice and a loop.
class Account {
public:
  int balance;
};

int charge(int amount)
{
  if (amount > 100) {
    return amount - 10;
  } else {
    return amount;
  }
}

int main()
{
  int total = 0;
  for (int i = 0; i < 3; i++) {
    total += charge(i * 60);
  }
  return total;
}
