int a = 1;
int b = 2;
int c = 3;

int helper()
{
  return a;
}

int main()
{
  int d = 4;
  return a + d;
}
