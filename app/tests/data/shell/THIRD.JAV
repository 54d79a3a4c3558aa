int third(int c) {
  return c * 3;
}
