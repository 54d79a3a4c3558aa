int a = 1;
int b = 2;
int c = 3; /* the third of three declarations in one statement */

int main()
{
  return a + b + c;
}
