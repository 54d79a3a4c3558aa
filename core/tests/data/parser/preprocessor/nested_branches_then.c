/* Nested groups around then-parts and else-parts written without braces. */
int f(int a)
{
  int r = 0;
#if WITH_FAST
  if (a > 9)
#if WITH_FAST > 1
    r = 1;
#else
    r = 4;
#endif
  else
    r = 5;
#endif
  for (; a > 0; a--)
#ifndef WITH_FAST
    r += 2;
#elif WITH_FAST > 1
    r += 3;
#else
    r += 7;
#endif
  return r;
}
