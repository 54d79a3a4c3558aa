/* Adds 2 per pass with WITH_FAST, otherwise 1, so 3 gives 6 or 3. */
int f(int a)
{
  int r = 0;
  while (a-- > 0)
#ifdef WITH_FAST
    r += 2;
#else
    r += 1;
#endif
  return r;
}
