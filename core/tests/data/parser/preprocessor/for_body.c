/* Adds 3 once, or with WITH_FAST a times, so 4 gives 12. */
int f(int a)
{
  int r = 0, i;
#ifdef WITH_FAST
  for (i = 0; i < a; i++)
#endif
    r += 3;
  return r;
}
