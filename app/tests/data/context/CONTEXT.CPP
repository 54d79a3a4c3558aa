int a = 1;
int b = 2;
int c = 3;

int main()
{
  return a + b + c;
}
