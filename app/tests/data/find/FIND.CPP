int total = 0;

int add(int amount)
{
  total = total + amount;
  return total;
}

int main()
{
  int needle = add(2);
  return needle;
}
