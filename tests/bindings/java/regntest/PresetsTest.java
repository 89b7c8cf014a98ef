package regntest;

import com.ovra.drivers.regn.IRegnNative;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

// The log presets, one case per machine: the driver reads the environment
// once per process. The test's own log folder comes in ULVAR9_LOG_DIR.
public final class PresetsTest {
    private static final Check check = new Check("Java log presets");
    private static final String LogDir = "ULVAR9_LOG_DIR";
    private static final String LogLevel = "ULVAR9_LOG_LVL";
    private static final String PortDump = "tcpip write:";

    public static void main(String[] args) throws Exception {
        Check.loadLibraries();
        final Path folder = Check.freshFolder(args[0]);
        switch (args[0]) {
        case "path":
            check.run("log path", () -> path(folder));
            break;
        case "emptyPath":
            IRegnNative.presetLogPath("");
            IRegnNative.presetLogPath(null);
            check.equal("empty and null folders change nothing", System.getenv(LogDir), Support.environment(LogDir));
            break;
        case "level5":
            check.run("level 5", () -> level(folder, 5, "5", true));
            break;
        case "level6":
            check.run("level 6", () -> level(folder, 6, null, false));
            break;
        case "levelMinus1":
            check.run("level -1", () -> level(folder, -1, null, false));
            break;
        case "rotation":
            check.run("rotation", () -> rotation(folder));
            break;
        default:
            throw new IllegalArgumentException("no preset case " + args[0]);
        }
        System.exit(check.finish());
    }

    private static void path(Path base) throws Exception {
        final Path folder = base.resolve("журнал кассы");
        IRegnNative.presetLogPath(folder.toString());
        check.equal(LogDir, folder.toString(), Support.environment(LogDir));
        final long regn = IRegnNative.createInterface(15, null);
        IRegnNative.Beep(regn);
        IRegnNative.destroyInterface(regn);
        check.that("the driver's log is there", Files.exists(folder.resolve("regn_log.txt")));
    }

    // Levels outside 0-5 are ignored; 5 brings the ports' byte dumps.
    private static void level(Path folder, int level, String expected, boolean dumps) throws Exception {
        IRegnNative.presetLogPath(folder.toString());
        IRegnNative.presetLogLvl(level);
        check.equal(LogLevel, expected, Support.environment(LogLevel));
        try (Emulator emulator = new Emulator(folder.resolve("emulator.log").toString())) {
            final long regn = emulator.driverObject();
            check.equal("GetCurrentMode", 0, IRegnNative.GetCurrentMode(regn));
            IRegnNative.destroyInterface(regn);
        }
        final String log = new String(Files.readAllBytes(folder.resolve("regn_log.txt")), StandardCharsets.UTF_8);
        check.equal("port dumps in the log", dumps, log.contains(PortDump));
    }

    // With full rotation kept to three, only three dated files stay however
    // often the log turns over (its size limit is small in this case).
    private static void rotation(Path folder) throws Exception {
        IRegnNative.presetLogPath(folder.toString());
        IRegnNative.presetLogRotation(3);
        check.equal("rotation", "FULL 3",
                Support.environment("ULVAR9_LOG_ROTATION") + " " + Support.environment("ULVAR9_LOG_ROTATION_COUNT"));
        final long regn = IRegnNative.createInterface(15, null);
        for (int i = 0; i < 400; ++i)
            IRegnNative.putCaption(regn, "Строка чека номер " + i);
        IRegnNative.destroyInterface(regn);
        final String[] dated = new File(folder.toString()).list((dir, name) -> name.startsWith("regn_log_"));
        Arrays.sort(dated);
        check.equal("dated files", 3, dated.length);
        IRegnNative.presetLogRotation(-2);
        check.equal("a negative count", "-2", Support.environment("ULVAR9_LOG_ROTATION_COUNT"));
    }
}
