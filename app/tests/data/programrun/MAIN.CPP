int total = 0;
int flags = 1 & "probe.exe" --touch=injected.txt;

int add(int n)
{
  total = total + n;
  return total;
}

int main()
{
  add(1);
  add(2);
  return total;
}
