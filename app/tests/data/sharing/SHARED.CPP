int shared = 1;
int kept = 2;
int held = 3;

int main()
{
  return shared + kept + held;
}
