int gamma = 3;

int main()
{
  return gamma;
}
