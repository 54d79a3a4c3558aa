// Java 14 to 17: switches of arrow rules and switch expressions, text blocks, and lambdas
// and array initialisers inside the parentheses of a statement.
package demo;

import java.util.List;
import java.util.function.IntUnaryOperator;

class Modern {
    enum Day { MON, TUE, SAT, SUN }

    int count;

    void rules(Day d) {
        switch (d) {
            case MON, TUE -> count++;
            case SAT -> {
                count += 2;
                if (count > 10) count = 0;
            }
            default -> throw new IllegalStateException("no rule for " + d);
        }
        if (count > 3)
            switch (d) { case SUN -> count--; default -> { } }
        count *= 2;
    }

    int expressions(Day d, int k) {
        int size = switch (d) {
            case MON -> 1;
            case TUE -> {
                int t = k * 2;
                yield t;
            }
            default -> 0;
        };
        int old = switch (k) {
            case 1:
                yield 10;
            default:
                yield switch (d) { case SAT -> 5; default -> 6; };
        };
        show(switch (k) { case 0 -> "none"; default -> "some"; });
        return switch (d) {
            case SAT, SUN -> size + old;
            default -> size;
        };
    }

    String texts() {
        String plain = """
            A text block over lines, with "quotes" and a /* Zentavir - */ look-alike,
              # a line that starts with a hash
            and { braces } that are only text.
            """;
        return plain + """
            second""";
    }

    void lambdas(List<String> names) {
        for (int i = 0; i < 3 && names.removeIf(n -> { return n.isEmpty(); }); i++) { }
        for (String s : new String[] { "a", "b" }) show(s);
        IntUnaryOperator twice = x -> {
            return switch (x) { case 0 -> 0; default -> x * 2; };
        };
        while (names.stream().anyMatch(n -> { return n.length() > twice.applyAsInt(3); })) {
            names.remove(0);
        }
    }

    void show(String s) {
        count += s.length();
    }
}
