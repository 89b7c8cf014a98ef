package regntest;

import com.ovra.drivers.regn.IRegnNative;

import java.lang.ref.WeakReference;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.Arrays;
import java.util.Date;
import java.util.List;

// The life cycle's first steps, every native method with handle 0, and every
// method against the recording driver double: one call of the operation of its
// own name, its arguments converted, its result or value handed back.
public final class NativesTest {
    private static final Check check = new Check("Java natives");
    private static final int UnknownError = -199;

    public static void main(String[] args) throws Exception {
        Check.loadLibraries();
        check.run("load and create", NativesTest::loadAndCreate);
        final long fake = Support.fakeObject(Check.property("regn.fake"));
        check.that("the double's object", fake != 0);
        final List<String[]> natives = Check.natives();
        check.equal("natives declared", natives.size(), IRegnNative.class.getDeclaredMethods().length);
        for (String[] row : natives)
            check.run(row[1] + " with handle 0", () -> withoutObject(row[0], row[1]));
        for (int i = 0; i < natives.size(); ++i) {
            final String[] row = natives.get(i);
            final int index = i;
            check.run(row[1] + " forwards", () -> forwards(fake, index, row[0], row[1]));
        }
        check.run("special cases", () -> specialCases(fake));
        check.run("handlers released with their object", NativesTest::handlersReleased);
        System.exit(check.finish());
    }

    // The first objects of this process: the first successful create keeps its
    // context for good, a refused or later one keeps nothing.
    private static void loadAndCreate() throws Exception {
        check.equal("JNI_OnLoad", 0x10006, Support.onLoadOf(Check.property("regn.library")));
        Object refused = new Object(), first = new Object(), second = new Object();
        final WeakReference<Object> refusedRef = new WeakReference<>(refused);
        final WeakReference<Object> firstRef = new WeakReference<>(first);
        final WeakReference<Object> secondRef = new WeakReference<>(second);
        check.equal("createInterface(14)", 0L, IRegnNative.createInterface(14, refused));
        final long a = IRegnNative.createInterface(15, first);
        final long b = IRegnNative.createInterface(-1, second);
        check.that("createInterface(15)", a != 0);
        check.that("createInterface(-1)", b != 0 && b != a);
        refused = first = second = null;
        check.that("contexts not kept are collected", Check.waitUntil(() -> {
            System.gc();
            return refusedRef.get() == null && secondRef.get() == null;
        }));
        check.that("the first context is kept", firstRef.get() != null);
        IRegnNative.destroyInterface(a);
        IRegnNative.destroyInterface(b);
    }

    private static Object argumentOf(Class<?> type, int index) {
        if (type == long.class)
            return 0L;
        if (type == int.class)
            return 1000 + index;
        if (type == boolean.class)
            return index % 2 == 0;
        if (type == double.class)
            return index + 0.25;
        if (type == String.class)
            return "text" + index;
        if (type == Date.class)
            return new Date(121, 2, 5, 14, 7, 9);
        return new Object();
    }

    private static Method methodOf(String name) {
        for (Method m : IRegnNative.class.getDeclaredMethods())
            if (m.getName().equals(name))
                return m;
        throw new IllegalStateException("no method " + name);
    }

    private static Object call(long handle, String name, Object... rest) throws Throwable {
        final Method m = methodOf(name);
        final Object[] all = new Object[rest.length + 1];
        all[0] = handle;
        System.arraycopy(rest, 0, all, 1, rest.length);
        try {
            return m.invoke(null, all);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }

    // What a family gives for handle 0.
    private static Object noObject(String family) {
        switch (family) {
        case "command":
        case "int-getter":
            return UnknownError;
        case "address-getter":
            return (long) UnknownError;
        case "boolean-getter":
            return false;
        case "double-getter":
            return 0.0;
        case "date-getter":
        case "time-getter":
        case "text-getter":
        case "setting-getter":
        case "setting-mapping-getter":
        case "destroy":
            return null;
        default:
            return -1;
        }
    }

    private static void withoutObject(String family, String name) throws Throwable {
        if (family.equals("create") || family.endsWith("-preset"))
            return;
        final Method m = methodOf(name);
        final Class<?>[] types = m.getParameterTypes();
        final Object[] rest = new Object[types.length - 1];
        for (int k = 1; k < types.length; ++k)
            rest[k - 1] = argumentOf(types[k], 0);
        Support.fakeReset();
        check.equal(name + "(0)", noObject(family), call(0, name, rest));
        check.equal(name + "(0) calls nothing", 0, Support.fakeCalls().length);
    }

    private static String operationOf(String family, String name) {
        switch (name) {
        case "putErrorHandlerNative":
            return "put_ErrorHandler";
        case "putScannerHandlerNative":
            return "put_ScannerEventHandler";
        case "putDeviceSingleSettingInt":
        case "putDeviceSingleSettingDouble":
        case "putDeviceSingleSettingString":
            return "put_DeviceSingleSetting";
        default:
            break;
        }
        if (family.equals("command"))
            return name;
        return name.substring(0, 3) + "_" + name.substring(3);
    }

    private static String quoted(String text) {
        return "\"" + text + "\"";
    }

    private static void forwards(long fake, int i, String family, String name) throws Throwable {
        if (family.equals("create") || family.equals("destroy") || family.endsWith("-preset"))
            return;
        final String op = operationOf(family, name);
        final int result = 100 + i;
        final String setting = "Setting" + i;
        final String text = "out" + i;
        Support.fakeReset();
        Object value;
        String[] expected;
        switch (family) {
        case "command":
            Support.fakeSetResult(op, result);
            check.equal(name + " result", result, call(fake, name));
            expected = new String[] {op + "()"};
            break;
        case "int-putter":
        case "double-putter":
        case "text-putter":
        case "boolean-putter": {
            Support.fakeSetResult(op, result);
            final Object argument = argumentOf(methodOf(name).getParameterTypes()[1], i);
            check.equal(name + " result", result, call(fake, name, argument));
            String shown = argument.toString();
            if (argument instanceof Boolean)
                shown = (Boolean) argument ? "1" : "0";
            if (argument instanceof String)
                shown = quoted(shown);
            expected = new String[] {op + "(" + shown + ")"};
            break;
        }
        case "int-getter":
        case "boolean-getter":
        case "double-getter":
            // The getter's own result is dropped; any non-zero int reads true.
            Support.fakeSetResult(op, result);
            Support.fakeSetNumbers(op, new double[] {i + 2.5});
            value = call(fake, name);
            check.equal(name + " value",
                    family.equals("int-getter") ? (Object) (i + 2) : family.equals("boolean-getter") ? (Object) true : (Object) (i + 2.5),
                    value);
            expected = null;
            break;
        case "address-getter":
            Support.fakeSetPointer(op, 0x50000L + 16 * i);
            check.equal(name + " value", 0x50000L + 16 * i, call(fake, name));
            expected = null;
            break;
        case "date-putter":
            Support.fakeSetResult(op, result);
            check.equal(name + " result", result, call(fake, name, new Date(121, 2, 5, 23, 59, 58)));
            expected = new String[] {op + "(5, 3, 2021)"};
            break;
        case "time-putter":
            Support.fakeSetResult(op, result);
            check.equal(name + " result", result, call(fake, name, new Date(99, 0, 1, 14, 7, 9)));
            expected = new String[] {op + "(14, 7, 9)"};
            break;
        case "date-getter": {
            Support.fakeSetNumbers(op, new double[] {5, 3, 2021});
            final Date d = (Date) call(fake, name);
            check.equal(name + " value", "2021-3-5 0:0:0", d == null ? null : partsOf(d));
            expected = null;
            break;
        }
        case "time-getter": {
            Support.fakeSetNumbers(op, new double[] {14, 7, 9});
            final Date d = (Date) call(fake, name);
            check.equal(name + " value", "14:7:9", d == null ? null : d.getHours() + ":" + d.getMinutes() + ":" + d.getSeconds());
            expected = null;
            break;
        }
        case "text-getter":
            Support.fakeSetText(op, text);
            check.equal(name + " value", text, call(fake, name));
            expected = new String[] {op + "(null, 0)", op + "(buffer, " + (text.length() + 2) + ")"};
            break;
        case "setting-getter":
        case "setting-mapping-getter":
            Support.fakeSetText(op, text);
            check.equal(name + " value", text, call(fake, name, setting));
            expected = new String[] {op + "(" + quoted(setting) + ", null, 0)",
                op + "(" + quoted(setting) + ", buffer, " + (text.length() + 2) + ")"};
            break;
        case "setting-int-putter":
            Support.fakeSetResult(op, result);
            check.equal(name + " result", result, call(fake, name, setting, 1000 + i));
            expected = new String[] {op + "(" + quoted(setting) + ", " + (1000 + i) + ")"};
            break;
        case "setting-double-putter":
            Support.fakeSetResult(op, result);
            check.equal(name + " result", result, call(fake, name, setting, i + 0.25));
            expected = new String[] {op + "(" + quoted(setting) + ", " + (i + 0.25) + ")"};
            break;
        case "setting-text-putter":
            Support.fakeSetResult(op, result);
            check.equal(name + " result", result, call(fake, name, setting, "text" + i));
            expected = new String[] {op + "(" + quoted(setting) + ", " + quoted("text" + i) + ")"};
            break;
        case "handler-putter":
            check.equal(name + " result", 0, call(fake, name, new Object()));
            check.equal(name + " null result", 0, call(fake, name, (Object) null));
            final String[] calls = Support.fakeCalls();
            check.that(name + " calls " + op + " with a handler, then null", calls.length == 2
                    && calls[0].startsWith(op + "(0x") && calls[1].equals(op + "(null)"), Arrays.toString(calls));
            return;
        default:
            throw new IllegalStateException("unknown family " + family);
        }
        final String[] calls = Support.fakeCalls();
        if (expected == null) {
            check.that(name + " calls " + op + " once", calls.length == 1 && calls[0].startsWith(op + "("), Arrays.toString(calls));
        } else {
            check.equal(name + " calls", Arrays.toString(expected), Arrays.toString(calls));
        }
    }

    private static String partsOf(Date d) {
        return (d.getYear() + 1900) + "-" + (d.getMonth() + 1) + "-" + d.getDate() + " " + d.getHours() + ":"
                + d.getMinutes() + ":" + d.getSeconds();
    }

    // The Java handlers stay reachable from the driver while their object
    // lives, replaced ones too, and are let go when it is destroyed.
    private static void handlersReleased() throws Exception {
        final long fake = Support.fakeObject(Check.property("regn.fake"));
        Object replaced = new Object(), error = new Object(), scanner = new Object();
        final WeakReference<Object> replacedRef = new WeakReference<>(replaced);
        final WeakReference<Object> errorRef = new WeakReference<>(error);
        final WeakReference<Object> scannerRef = new WeakReference<>(scanner);
        IRegnNative.putErrorHandlerNative(fake, replaced);
        IRegnNative.putErrorHandlerNative(fake, error);
        IRegnNative.putScannerHandlerNative(fake, scanner);
        replaced = error = scanner = null;
        System.gc();
        check.that("kept while the object lives", replacedRef.get() != null && errorRef.get() != null
                && scannerRef.get() != null);
        Support.fakeReset();
        IRegnNative.destroyInterface(fake);
        check.equal("destroyInterface releases the object", "[destroy()]", Arrays.toString(Support.fakeCalls()));
        check.that("let go after destroyInterface", Check.waitUntil(() -> {
            System.gc();
            return replacedRef.get() == null && errorRef.get() == null && scannerRef.get() == null;
        }));
    }

    private static void specialCases(long fake) throws Throwable {
        Support.fakeReset();
        IRegnNative.putFontBold(fake, false);
        IRegnNative.putCaption(fake, null);
        IRegnNative.GetCaption(fake);
        IRegnNative.getCaption(fake);
        check.equal("false, a null text, the command and the getter of one name",
                "[put_FontBold(0), put_Caption(\"\"), GetCaption(), get_Caption(null, 0), get_Caption(buffer, 2)]",
                Arrays.toString(Support.fakeCalls()));

        // A failing text getter: the second pass may write only the terminator.
        Support.fakeReset();
        Support.fakeSetResult("get_Name", -1);
        check.equal("failing text getter", "", IRegnNative.getName(fake));
        check.equal("failing text getter calls", "[get_Name(null, 0), get_Name(buffer, 0)]", Arrays.toString(Support.fakeCalls()));

        // Text crosses whole both ways.
        Support.fakeReset();
        final String wide = "Чек \uD83D\uDE00 \u20AC";
        Support.fakeSetText("get_Barcode", wide);
        IRegnNative.putBarcode(fake, wide + "\uD800x");
        check.equal("text out", "[put_Barcode(\"" + wide + "\uFFFDx\")]", Arrays.toString(Support.fakeCalls()));
        check.equal("text in", wide, IRegnNative.getBarcode(fake));

        // A null Date: nothing is called.
        Support.fakeReset();
        check.equal("putDate(null)", -1, IRegnNative.putDate(fake, null));
        check.equal("putTimeEnd(null)", -1, IRegnNative.putTimeEnd(fake, null));
        check.equal("null Date calls nothing", 0, Support.fakeCalls().length);

        // An operation that lets an exception through: the family's value, nothing thrown.
        Support.fakeReset();
        Support.fakeThrowNext("SetCaption");
        check.equal("command that throws", UnknownError, IRegnNative.SetCaption(fake));
        Support.fakeThrowNext("get_Caption");
        check.equal("text getter that throws", null, IRegnNative.getCaption(fake));
        Support.fakeThrowNext("put_Summ");
        check.equal("putter that throws", -1, IRegnNative.putSumm(fake, 1.5));
        check.equal("the driver goes on", 0, IRegnNative.Beep(fake));
    }
}
