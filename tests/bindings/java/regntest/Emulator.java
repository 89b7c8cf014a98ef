package regntest;

import com.ovra.drivers.regn.IRegnNative;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;

// The register emulator program as a child process on loopback TCP: where it
// listens, and its control lines, each answered by one line.
final class Emulator implements AutoCloseable {
    private final Process process;
    private final BufferedReader out;
    private final Writer in;
    final int port;

    Emulator(String logFile) throws IOException {
        process = new ProcessBuilder(Check.property("regn.emulator"), "--tcp", "--protocol", "2", "--log", logFile)
                .redirectError(ProcessBuilder.Redirect.INHERIT).start();
        out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
        in = new OutputStreamWriter(process.getOutputStream(), StandardCharsets.UTF_8);
        final String where = out.readLine();
        if (where == null || !where.startsWith("127.0.0.1:"))
            throw new IOException("the emulator did not come up: " + where);
        port = Integer.parseInt(where.substring(where.indexOf(':') + 1));
    }

    String control(String line) throws IOException {
        in.write(line + "\n");
        in.flush();
        return out.readLine();
    }

    // A new driver object, configured for this register and enabled.
    long driverObject() {
        final long regn = IRegnNative.createInterface(15, null);
        if (regn == 0)
            throw new IllegalStateException("no driver object");
        final Object[][] settings = {{"Model", 27}, {"Protocol", 1}, {"AccessPassword", 0}, {"Port", "TCPIP"},
            {"IPAddress", "127.0.0.1"}, {"IPPort", port}};
        for (Object[] s : settings) {
            final int put = s[1] instanceof Integer
                    ? IRegnNative.putDeviceSingleSettingInt(regn, (String) s[0], (Integer) s[1])
                    : IRegnNative.putDeviceSingleSettingString(regn, (String) s[0], (String) s[1]);
            if (put != 0)
                throw new IllegalStateException("setting " + s[0] + " refused");
        }
        if (IRegnNative.ApplySingleSettings(regn) != 0 || IRegnNative.putDeviceEnabled(regn, true) != 0)
            throw new IllegalStateException("no link to the emulator: " + IRegnNative.getResultDescription(regn));
        return regn;
    }

    @Override
    public void close() throws Exception {
        in.close();
        process.waitFor();
    }
}
