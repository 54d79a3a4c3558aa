/* Returns 0 without WITH_FAST; with it, 1 above 9, else 2 or 3 by its value. */
int f(int a)
{
  int r = 0;
#ifdef WITH_FAST
  if (a > 9)
    r = 1;
  else
#if WITH_FAST > 1
    r = 2;
#else
    r = 3;
#endif
#endif
  return r;
}
