/* Adds 2 once, or with WITH_FAST once per step above 9, so 11 gives 4. */
int f(int a)
{
  int r = 0;
#ifdef WITH_FAST
  while (a-- > 9)
#endif
    r += 2;
  return r;
}
