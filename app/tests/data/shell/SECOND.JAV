int second(int b) {
  while (b > 10) {
    b = b - 10;
  }
  return b;
}
