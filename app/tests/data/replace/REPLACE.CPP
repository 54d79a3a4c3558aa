int alpha = 1;

int main()
{
  int gamma = alpha;
  while (alpha < 10)
  {
    gamma = gamma + alpha;
  }
  return gamma;
}
