/* Adds 2 per pass with WITH_FAST, otherwise 3, so 3 gives 6 or 9. */
int f(int a)
{
  int r = 0;
  while (a-- > 0)
    r += 1
#ifdef WITH_FAST
      + 1;
#else
      + 2;
#endif
  return r;
}
