int alpha = 1;

int main()
{
  return alpha;
}
