int a = __init__ + count;
int b = 2;
int c = 3; /* three declarations in one statement */

int main()
{
  return a + b + c;
}
