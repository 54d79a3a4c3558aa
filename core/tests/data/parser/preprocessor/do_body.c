/* Increments once without WITH_FAST; with it, repeats a times but at least once. */
int f(int a)
{
  int r = 0;
#ifdef WITH_FAST
  do
#endif
    r++;
#ifdef WITH_FAST
  while (--a > 0);
#endif
  return r;
}
