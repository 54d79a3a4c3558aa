/* Returns 1 when WITH_FAST is defined and 2 otherwise, whatever a is. */
int f(int a)
{
  int r = 0;
#ifdef WITH_FAST
  { r = 1; }
#else
  { r = 2; }
#endif
  return r;
}
