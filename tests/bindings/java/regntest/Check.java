package regntest;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Objects;
import java.util.function.BooleanSupplier;
import java.util.stream.Stream;

// A plain runner: each check prints its outcome, the program exits non-zero
// when one failed.
final class Check {
    private int failed;
    private int passed;

    Check(String suite) {
        System.out.println(suite + " on Java " + System.getProperty("java.version") + " ("
                + System.getProperty("java.vm.name") + ", " + System.getProperty("java.home") + ")");
    }

    void that(String what, boolean ok) {
        that(what, ok, "");
    }

    void that(String what, boolean ok, Object detail) {
        if (ok) {
            ++passed;
            return;
        }
        ++failed;
        System.out.println("FAILED: " + what + (detail.toString().isEmpty() ? "" : ": " + detail));
    }

    void equal(String what, Object expected, Object actual) {
        that(what, Objects.equals(expected, actual), "expected <" + expected + "> but was <" + actual + ">");
    }

    // Runs a step; an exception it throws is a failure of that step.
    void run(String what, ThrowingRunnable step) {
        try {
            step.run();
        } catch (Throwable t) {
            ++failed;
            System.out.println("FAILED: " + what + ": " + t);
            t.printStackTrace(System.out);
        }
    }

    int finish() {
        System.out.println(passed + " checks passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }

    interface ThrowingRunnable {
        void run() throws Throwable;
    }

    // Waits for a state another thread or the collector reaches, bounded.
    static boolean waitUntil(BooleanSupplier reached) throws InterruptedException {
        final long deadline = System.nanoTime() + 20_000_000_000L;
        while (!reached.getAsBoolean()) {
            if (System.nanoTime() > deadline)
                return false;
            Thread.sleep(10);
        }
        return true;
    }

    static String property(String name) {
        final String value = System.getProperty(name);
        if (value == null)
            throw new IllegalStateException("the test needs -D" + name);
        return value;
    }

    // The driver library itself, and the test side's JNI library.
    static void loadLibraries() {
        System.load(property("regn.library"));
        System.load(property("regn.support"));
    }

    // An empty folder of this name under the tests' log folder.
    static Path freshFolder(String name) throws IOException {
        final Path folder = Paths.get(property("regn.logs"), name);
        if (Files.exists(folder)) {
            try (Stream<Path> inside = Files.walk(folder)) {
                inside.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        return Files.createDirectories(folder);
    }

    // The natives table: family and name per method.
    static List<String[]> natives() throws IOException {
        final List<String[]> rows = new ArrayList<>();
        for (String line : Files.readAllLines(Paths.get(property("regn.natives")), StandardCharsets.UTF_8)) {
            line = line.trim();
            if (!line.isEmpty() && !line.startsWith("#"))
                rows.add(line.split("\\s+"));
        }
        return rows;
    }
}
