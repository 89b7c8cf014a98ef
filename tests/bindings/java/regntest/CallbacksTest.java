package regntest;

import com.ovra.drivers.regn.IRegnNative;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

// Error and scanner handlers reached from the driver's threads, with a
// register emulator on loopback TCP.
public final class CallbacksTest {
    private static final Check check = new Check("Java handlers");

    // What a handler heard, and on which thread.
    public static final class Heard {
        final List<String> events = new ArrayList<>();
        final List<Thread> threads = new ArrayList<>();

        synchronized void add(String event) {
            events.add(event);
            threads.add(Thread.currentThread());
        }

        synchronized String text() {
            return events.toString();
        }

        synchronized boolean any() {
            return !events.isEmpty();
        }
    }

    public static final class ErrorRecorder {
        final Heard heard = new Heard();

        public void onErrorOccurred(int code) {
            heard.add(Integer.toString(code));
        }
    }

    public static final class ScannerRecorder {
        final Heard heard = new Heard();

        public void onDataHandle(byte[] data) {
            heard.add(new String(data, StandardCharsets.ISO_8859_1));
        }
    }

    public static final class ThrowingScanner {
        final Heard heard = new Heard();

        public void onDataHandle(byte[] data) {
            heard.add(new String(data, StandardCharsets.ISO_8859_1));
            throw new IllegalStateException("scanner handler fails");
        }
    }

    public static void main(String[] args) throws Exception {
        Check.loadLibraries();
        final String logFolder = Check.freshFolder("Callbacks").toString();
        check.run("lost link", () -> lostLink(logFolder));
        check.run("removed handler", () -> removedHandler(logFolder));
        check.run("scanner data", () -> scannerData(logFolder));
        System.exit(check.finish());
    }

    private static void lostLink(String logFolder) throws Exception {
        try (Emulator emulator = new Emulator(logFolder + "/lost.log")) {
            final long regn = emulator.driverObject();
            final ErrorRecorder first = new ErrorRecorder(), second = new ErrorRecorder();
            check.equal("first handler", 0, IRegnNative.putErrorHandlerNative(regn, first));
            check.equal("second handler", 0, IRegnNative.putErrorHandlerNative(regn, second));
            // The register closes the idle link: the port's reader thread tells.
            check.equal("drop", "ok drop", emulator.control("drop"));
            check.that("the second handler hears", Check.waitUntil(second.heard::any));
            check.equal("what it hears", "[-21]", second.heard.text());
            synchronized (second.heard) {
                final Thread reader = second.heard.threads.get(0);
                check.that("on a daemon thread of the driver", reader.isDaemon() && reader != Thread.currentThread(),
                        reader);
            }
            check.equal("the first handler hears nothing", "[]", first.heard.text());
            IRegnNative.destroyInterface(regn);
        }
    }

    // With the handler removed, a link lost during an operation (reported on
    // the operation's thread before it returns) reaches nobody; the handler set
    // afterwards hears the next loss.
    private static void removedHandler(String logFolder) throws Exception {
        try (Emulator emulator = new Emulator(logFolder + "/removed.log")) {
            final long regn = emulator.driverObject();
            final ErrorRecorder removed = new ErrorRecorder(), later = new ErrorRecorder();
            check.equal("handler", 0, IRegnNative.putErrorHandlerNative(regn, removed));
            check.equal("null handler", 0, IRegnNative.putErrorHandlerNative(regn, null));
            check.equal("drop-next", "ok drop-next", emulator.control("drop-next"));
            check.that("GetCurrentMode on a lost link", IRegnNative.GetCurrentMode(regn) != 0);
            check.equal("later handler", 0, IRegnNative.putErrorHandlerNative(regn, later));
            check.equal("GetCurrentMode on a new link", 0, IRegnNative.GetCurrentMode(regn));
            check.equal("drop", "ok drop", emulator.control("drop"));
            check.that("the later handler hears", Check.waitUntil(later.heard::any));
            check.equal("what it hears", "[-21]", later.heard.text());
            check.equal("the removed handler hears nothing", "[]", removed.heard.text());
            IRegnNative.destroyInterface(regn);
        }
    }

    // Scanner data reach the handler set last, during the operation that
    // meets them. Each case on a link of its own: the register sends one
    // scanner frame per connection reliably.
    private static void scannerData(String logFolder) throws Exception {
        final ScannerRecorder replaced = new ScannerRecorder(), scanner = new ScannerRecorder();
        check.equal("the bytes sent, to the latest handler", "[42\u0000\u00FF]",
                scanned(logFolder, "34 32 00 FF", replaced, scanner));
        check.equal("the replaced handler hears nothing", "[]", replaced.heard.text());

        // A handler that throws: cleared, the operation goes on (an exception
        // left pending would be thrown here when the command returns).
        final ThrowingScanner throwing = new ThrowingScanner();
        check.equal("a throwing handler", "[5]", scanned(logFolder, "35", throwing));
        // Without the method nothing is called and nothing is left pending.
        check.equal("a handler without the method", "", scanned(logFolder, "36", new Object()));
        final ScannerRecorder removed = new ScannerRecorder();
        check.equal("a removed handler", "[]", scanned(logFolder, "37", removed, null));
    }

    // Sets the handlers in order, has the scanner send the bytes during a
    // command, and gives what the last handler heard.
    private static String scanned(String logFolder, String bytes, Object... handlers) throws Exception {
        try (Emulator emulator = new Emulator(logFolder + "/scanner.log")) {
            final long regn = emulator.driverObject();
            check.equal("putScannerMode", 0, IRegnNative.putScannerMode(regn, 1));
            for (Object handler : handlers)
                check.equal("scanner handler", 0, IRegnNative.putScannerHandlerNative(regn, handler));
            check.equal("scanner", "ok scanner", emulator.control("scanner " + bytes));
            // The data are handed over before the command returns. Its own
            // result is the register's business: a link of this emulator may
            // take the scanner frame for the answer.
            IRegnNative.GetCurrentMode(regn);
            IRegnNative.destroyInterface(regn);
            Object last = handlers[handlers.length - 1];
            if (last == null)
                last = handlers[0];
            if (last instanceof ScannerRecorder)
                return ((ScannerRecorder) last).heard.text();
            if (last instanceof ThrowingScanner)
                return ((ThrowingScanner) last).heard.text();
            return "";
        }
    }
}
