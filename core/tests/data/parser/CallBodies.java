// Lambdas and anonymous classes passed to calls, with statements of their own.
package demo;

import java.util.List;

class CallBodies {
    private final Runnable idle = new Runnable() {
        public void run() {
            if (busy) wait();
        }
    };
    boolean busy;

    void start(List<String> names) {
        Thread t = new Thread();
        post(new Runnable() {
            public void run() {
                if (busy) {
                    stop();
                }
                for (String n : names) show(n);
            }
        });
        names.forEach(n -> {
            if (n.isEmpty()) return;
            show(n);
        });
        int kind = switch (names.size()) {
            case 0 -> 1;
            default -> 2;
        };
        if (kind > 1) {
            t.start();
        }
    }

    void post(Runnable r) {
        r.run();
    }

    void show(String s) {
    }

    void stop() {
    }

    void wait() {
    }
}
