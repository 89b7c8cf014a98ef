package regntest;

import com.ovra.drivers.regn.IRegnNative;

import java.util.Date;

// The natives over the real driver object: its default date, a stored time,
// a failing text getter, the password getter.
public final class RealObjectTest {
    private static final Check check = new Check("Java natives over the driver object");

    public static void main(String[] args) throws Exception {
        Check.loadLibraries();
        final long regn = IRegnNative.createInterface(15, null);
        check.that("createInterface", regn != 0);
        check.run("dates and times", () -> datesAndTimes(regn));
        check.run("texts", () -> texts(regn));
        IRegnNative.destroyInterface(regn);
        IRegnNative.destroyInterface(0);
        System.exit(check.finish());
    }

    private static void datesAndTimes(long regn) {
        final Date d = IRegnNative.getDate(regn);
        check.equal("default date", new Date(98, 0, 1, 0, 0, 0), d);
        check.equal("putTime", 0, IRegnNative.putTime(regn, new Date(120, 5, 6, 14, 7, 9)));
        final Date t = IRegnNative.getTime(regn);
        check.equal("getTime", "14:7:9", t.getHours() + ":" + t.getMinutes() + ":" + t.getSeconds());
        // A null Date leaves the stored date alone.
        check.equal("putDate(null)", -1, IRegnNative.putDate(regn, null));
        check.equal("date after putDate(null)", d, IRegnNative.getDate(regn));
        check.equal("putDate", 0, IRegnNative.putDate(regn, new Date(121, 2, 5)));
        check.equal("getDate after putDate", new Date(121, 2, 5), IRegnNative.getDate(regn));
    }

    private static void texts(long regn) {
        check.equal("version", "9.12.3.6332", IRegnNative.getVersion(regn));
        // The value list of a setting that does not exist: the getter fails, the text is empty.
        check.equal("failing text getter", "", IRegnNative.getDeviceSingleSettingMapping(regn, "NoSuchSetting"));
        check.equal("getUserPassword(0)", null, IRegnNative.getUserPassword(0));
        check.equal("putUserPassword", 0, IRegnNative.putUserPassword(regn, "30"));
        check.equal("getUserPassword", "30", IRegnNative.getUserPassword(regn));
        check.equal("putCaption", 0, IRegnNative.putCaption(regn, "Молоко \uD83E\uDD5B"));
        check.equal("getCaption", "Молоко \uD83E\uDD5B", IRegnNative.getCaption(regn));
    }
}
