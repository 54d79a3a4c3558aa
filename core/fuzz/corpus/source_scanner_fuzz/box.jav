public class Box<T> extends Base implements Runnable {
   private int n = 1_000;
   public void run() {
      outer: for (;;) { if (n-- > 0) continue outer; break; }
      Runnable r = new Runnable() { public void run() { } };
   }
}
