int beta = 2;

int main()
{
  return beta;
}
