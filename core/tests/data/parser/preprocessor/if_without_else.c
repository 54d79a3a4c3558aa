/* Returns 1, except that with WITH_FAST an a of 9 or less gives 0. */
int f(int a)
{
  int r = 0;
#ifdef WITH_FAST
  if (a > 9)
#endif
    r = 1;
  return r;
}
