package regntest;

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

    @Override
    public void close() throws Exception {
        in.close();
        process.waitFor();
    }
}
