package regntest;

import java.util.Arrays;
import java.util.Date;

// The runtime support units called directly: texts, dates, the pending
// exception, the class cache and the environment of a foreign thread.
public final class ConversionsTest {
    private static final Check check = new Check("Java runtime support");

    public static void main(String[] args) throws Exception {
        Check.loadLibraries();
        check.run("texts", ConversionsTest::texts);
        check.run("dates", ConversionsTest::dates);
        check.run("exceptions", ConversionsTest::exceptions);
        check.run("class cache", ConversionsTest::classCache);
        check.equal("a foreign thread", "daemon, same environment", Support.attachForeignThread());
        System.exit(check.finish());
    }

    private static void texts() {
        check.equal("null text", null, Support.ws2js(null));
        check.equal("empty text", "", Support.ws2js(new int[0]));
        check.equal("null string", "[]", Arrays.toString(Support.js2ws(null)));
        check.equal("empty string", "[]", Arrays.toString(Support.js2ws("")));
        // wide characters, the Java string they make, and what comes back
        final Object[][] cases = {
            {new int[] {'A', 0x0416, 0x20AC}, "A\u0416\u20AC", new int[] {'A', 0x0416, 0x20AC}},
            {new int[] {0x1F600}, "\uD83D\uDE00", new int[] {0x1F600}},
            {new int[] {0x10FFFF, 'x'}, "\uDBFF\uDFFFx", new int[] {0x10FFFF, 'x'}},
            // not characters: a lone surrogate and a value past the last plane
            {new int[] {0xD800, 'x', 0x110000}, "\uFFFDx\uFFFD", new int[] {0xFFFD, 'x', 0xFFFD}},
        };
        for (Object[] c : cases) {
            final String made = Support.ws2js((int[]) c[0]);
            check.equal("ws2js " + Arrays.toString((int[]) c[0]), c[1], made);
            check.equal("js2ws of it", Arrays.toString((int[]) c[2]), Arrays.toString(Support.js2ws(made)));
        }
        // Unpaired surrogates from Java, at the end, in front, and reversed.
        final String[][] unpaired = {{"a\uD83D", "[97, 65533]"}, {"\uDE00a", "[65533, 97]"},
            {"\uDE00\uD83D", "[65533, 65533]"}};
        for (String[] c : unpaired)
            check.equal("js2ws of an unpaired surrogate", c[1], Arrays.toString(Support.js2ws(c[0])));
    }

    private static void dates() {
        final Date d = Support.toDate(2017, 1, 31, 10, 20, 30);
        check.that("toDate", d != null);
        check.equal("toDate fields", "117 0 31 10 20 30",
                d.getYear() + " " + d.getMonth() + " " + d.getDate() + " " + d.getHours() + " " + d.getMinutes() + " "
                        + d.getSeconds());
        check.equal("fromDate", "[2017, 1, 31, 10, 20, 30]", Arrays.toString(Support.fromDate(d, false)));
        check.equal("fromDate year only", "[2017, -7, -7, -7, -7, -7]", Arrays.toString(Support.fromDate(d, true)));
        check.equal("fromDate of null", "[-7, -7, -7, -7, -7, -7]", Arrays.toString(Support.fromDate(null, false)));
    }

    private static void exceptions() {
        check.equal("nothing pending", "", Support.exceptionText(null));
        // null would mean the exception stayed pending after the call
        check.equal("pending exception", "java.lang.IllegalStateException: till closed",
                Support.exceptionText(new IllegalStateException("till closed")));
    }

    private static void classCache() {
        final int before = Support.findClassCalls();
        final Class<?> first = Support.load("java/util/ArrayDeque", false);
        final Class<?> second = Support.load("java/util/ArrayDeque", true);
        check.equal("two loads, one lookup", 1, Support.findClassCalls() - before);
        check.that("the cached class", first == java.util.ArrayDeque.class && second == first);

        check.equal("missing class, cleared", null, Support.load("no/such/Till", true));
        boolean thrown = false;
        try {
            Support.load("no/such/Till", false);
        } catch (NoClassDefFoundError e) {
            thrown = true;
        }
        check.that("missing class, left pending", thrown);

        // A name that is known keeps its class.
        Support.setClass("java/util/ArrayDeque", String.class);
        check.that("set of a known name", Support.load("java/util/ArrayDeque", true) == java.util.ArrayDeque.class);
        Support.setClass("regn/Alias", String.class);
        final int beforeSet = Support.findClassCalls();
        check.that("set of a new name", Support.load("regn/Alias", true) == String.class);
        check.equal("set names need no lookup", 0, Support.findClassCalls() - beforeSet);
    }
}
