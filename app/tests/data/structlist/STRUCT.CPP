int top = 1;

class A
{
  class B
  {
    void m()
    {
      top = 2;
    }
  };
};

class C
{
  class D
  {
    class E
    {
      int g(int x)
      {
        return x;
      }
    };
  };
};

void f()
{
  top = 3;
}
