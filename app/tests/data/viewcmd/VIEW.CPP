int a = 1;
int b = 2;
int c = 3;

int main()
{
  int d = 4;
  return a + b + c + d;
}
