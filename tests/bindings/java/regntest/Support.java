package regntest;

import java.util.Date;

// The test side's JNI library: the recording driver double and the runtime
// support units of the binding, called directly.
final class Support {
    private Support() {}

    static native int onLoadOf(String library);

    static native long fakeObject(String library);
    static native void fakeReset();
    static native String[] fakeCalls();
    static native void fakeSetText(String op, String text);
    static native void fakeSetNumbers(String op, double[] numbers);
    static native void fakeSetPointer(String op, long pointer);
    static native void fakeSetResult(String op, int result);
    static native void fakeThrowNext(String op);

    static native String ws2js(int[] characters);
    static native int[] js2ws(String text);
    static native Date toDate(int year, int month, int day, int hour, int minute, int second);
    static native int[] fromDate(Date date, boolean yearOnly);
    static native String exceptionText(Throwable thrown);
    static native Class<?> load(String name, boolean clearException);
    static native void setClass(String name, Class<?> cls);
    static native int findClassCalls();
    static native String attachForeignThread();
    // The process environment as the driver reads it (null: not set).
    static native String environment(String name);
}
