int inserted(int a) {
  if (a > 0) {
    return a;
  }
  return 0;
}
