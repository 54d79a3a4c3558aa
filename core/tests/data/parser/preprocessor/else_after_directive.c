/* Returns 2, except that with WITH_FAST an a above 9 gives 1. */
int f(int a)
{
  int r = 0;
#ifdef WITH_FAST
  if (a > 9)
    r = 1;
  else
#endif
    r = 2;
  return r;
}
