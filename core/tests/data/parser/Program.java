// Classes, interfaces, break and continue.
package demo;

import java.util.ArrayList;
import java.util.List;

/** Something that can be counted. */
interface Countable {
    int count();
}

public class Program implements Countable {
    private final List<String> items = new ArrayList<>();

    enum Mode { FAST, SLOW }

    private static final Runnable NOTHING = new Runnable() {
        public void run() {
        }
    };

    public int count() {
        return items.size();
    }

    /** Finds the first empty item. */
    int firstEmpty() {
        int found = -1;
        outer:
        for (int i = 0; i < items.size(); i++) {
            if (items.get(i) == null) {
                continue;
            }
            for (int j = 0; j < 3; j++) {
                if (items.get(i).isEmpty()) {
                    found = i;
                    break outer;
                }
                break;
            }
        }
        return found;
    }

    public static void main(String[] args) {
        Program p = new Program();
        for (String a : args) {
            p.items.add(a);
        }
        switch (p.count()) {
            case 0:
                System.out.println("none");
                break;
            default:
                System.out.println(p.count());
        }
        int i = 0;
        do {
            i++;
            if (i == 2) continue;
        } while (i < 5);
    }
}
