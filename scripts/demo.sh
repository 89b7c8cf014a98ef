#!/usr/bin/env bash
# Builds the suite and runs it end to end on this machine, with no register
# attached: the Vaviza-M register emulator on a loopback address, the device
# server with the Vaviza-M plug-in and the operator program in a throw-away
# installation (PELLORA_ROOT), then a sale receipt and an X report posted to
# the local HTTP port with curl; then the same through the driver-library
# plug-in, libregn and the other family's register emulator as a register with
# a fiscal storage, whose closed receipt's fiscal document number and fiscal
# sign are then read back from the device server. Prints a line per
# step, each answer line with a reading of it under it, and what the register
# printed; stops the programs the way a service manager does (SIGTERM) and
# cleans up on exit.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/bin"
step() { echo "== $*"; }

step "Installing the Debian packages that are missing (scripts/debian-packages.txt)"
"$top/scripts/install-deps.sh" >/dev/null
step "Building into build/ (the first build takes about a minute)"
"$top/scripts/build.sh" >/dev/null

root=$(mktemp -d)
emulator_pid=
regn_pid=
operator_pid=
# Stops a process by its id: SIGTERM, then SIGKILL when it has not ended in 30 s.
stop() {
  local pid=$1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}
cleanup() {
  # The operator program stops the device server it started; should it not
  # have, the server is stopped by the id the operator program logged.
  stop "$operator_pid"
  for out in "$root"/operator*.out; do
    stop "$(grep -o 'QPELLORA PID= [0-9]*' "$out" 2>/dev/null | tail -1 | cut -d' ' -f3)"
  done
  stop "$emulator_pid"
  stop "$regn_pid"
  rm -rf "$root"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# Waits up to 60 s for a text in a file.
wait_for() {
  for _ in $(seq 1 600); do grep -q "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done
  echo "gave up waiting for \"$1\" in $2:" >&2
  tail -20 "$2" >&2
  exit 1
}
register=127.0.77.$((RANDOM % 200 + 2))
server_port=$(free_port)
http_port=$(free_port)

step "Starting the Vaviza-M register emulator on a loopback address, TCP port 7778, session open"
"$bin/vaviza_emulator" --tcp "$register" --session-open --record "$root/register.log" > "$root/emulator.out" 2>&1 &
emulator_pid=$!

step "Installing the operator program, the device server and the Vaviza-M plug-in under a throw-away root"
install -D "$bin/QPellora.Dozeriduzu" "$root/usr/lib/ZelmarSoft/DozerIduzu/QPellora.Dozeriduzu"
install -D "$bin/QPellora" "$root/usr/lib/ZelmarSoft/QPellora/QPellora"
install -D "$bin/libplugin_vaviza_qpellora.so" "$root/usr/lib/ZelmarSoft/QPellora/libplugin_vaviza_qpellora.so"
mkdir -p "$root/etc/ZelmarSoft" "$root/work"
cat > "$root/etc/ZelmarSoft/qpellora.cfg.xml" <<XML
<Pellora tcpPort="$server_port"><connection pluginLibrary="libplugin_vaviza_qpellora.so" IPAddress="$register"/></Pellora>
XML
cat > "$root/etc/ZelmarSoft/supervisor.ini" <<INI
[Connect]
host=127.0.0.1
port=$server_port
path=$root/work
isUseKkm=true
[AJAX]
isAjaxApiEnabled=true
vAjaxPort=$http_port
[Other]
isUsePrinter=false
INI

# Starts the operator program, its output in the named file, and waits until
# the device server has found the register and the HTTP port takes tasks.
start_operator() {
  PELLORA_ROOT="$root" PELLORA_SINGLEAPP_KEY="pellora-demo-$$" QT_QPA_PLATFORM=offscreen TMPDIR="$root" \
    "$root/usr/lib/ZelmarSoft/DozerIduzu/QPellora.Dozeriduzu" > "$1" 2>&1 &
  operator_pid=$!
  wait_for 'Сервер запущен в режиме' "$1"
  step "The device server is listening and has found the register"
  for _ in $(seq 1 300); do
    curl -s -o /dev/null "http://127.0.0.1:$http_port/" 2>/dev/null && break
    sleep 0.2
  done
  step "The operator program takes tasks on its HTTP port"
}
stop_operator() {
  step "Stopping the operator program with SIGTERM; it stops the device server"
  stop "$operator_pid"
  if wait "$operator_pid"; then status=0; else status=$?; fi
  step "Stopped, exit status $status"
}

step "Starting the operator program; it starts the device server"
start_operator "$root/operator.out"

# One answer line per task line: command word;error id;error text;answer
# document in URL-safe Base64;element.attribute=value; ... Under each line, its
# reading: the command, the code and its text, money in roubles.
read_answers() {
  python3 -c '
import base64, re, sys
import xml.etree.ElementTree as ET
money = {("CloseCheck", "Money"): "change", ("CloseCheckV2", "Money"): "change",
         ("SubTotal", "Money"): "subtotal", ("getMoneyReg", "Value"): "register value",
         ("GetNotClearedSumma", "Value"): "not cleared"}
codes = {"0": "done", "2": "refused by the device server", "255": "register not reached"}

def document(field):
    # The answer document: URL-safe Base64 without "=", of an XML text.
    if not re.fullmatch(r"[A-Za-z0-9_-]+", field):
        return None
    try:
        return ET.fromstring(base64.urlsafe_b64decode(field + "=" * (-len(field) % 4)))
    except Exception:
        return None

for line in sys.stdin.read().splitlines():
    print(line)
    fields = line.split(";")
    if len(fields) < 3:
        continue
    # The error text may hold ";" itself: the document field ends it.
    at = next((i for i in range(3, len(fields)) if document(fields[i]) is not None), None)
    # Without a document the line ends in its two empty fields.
    text = ";".join(fields[2:at if at is not None else max(3, len(fields) - 2)])
    command, amounts = "no answer", ""
    if at is not None:
        for element in document(fields[at]):
            if element.tag == "error":
                continue
            command = element.tag
            for name, value in sorted(element.attrib.items()):
                if (element.tag, name) in money and re.fullmatch(r"-?[0-9]+", value):
                    kopecks = int(value)
                    amounts += ", %s %s%d.%02d" % (money[(element.tag, name)], "-" if kopecks < 0 else "",
                                                  abs(kopecks) // 100, abs(kopecks) % 100)
    print("   -> %s: code %s, %s (%s)%s"
          % (command, fields[1], codes.get(fields[1], "refused by the register"), text, amounts))
'
}
post() { curl -s --max-time 120 --data-urlencode "data=$1" "http://127.0.0.1:$http_port/" | read_answers; }

# Asks the device server on the given port for the last fiscal document, the
# way the operator program asks it (one request a connection), and prints it.
last_document() {
  python3 - "$1" <<'PY'
import socket, sys, time
import xml.etree.ElementTree as ET
request = b'<?xml version="1.0" encoding="UTF-8"?><ControlProtocol messageType="request"><GetLastFdId/></ControlProtocol>'
answer = b""
for _ in range(50):  # the server takes one connection at a time
    try:
        with socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=60) as s:
            s.sendall(request)
            while True:
                part = s.recv(65536)
                if not part:
                    break
                answer += part
        break
    except OSError:
        time.sleep(0.2)
root = ET.fromstring(answer)
error = root.find("error")
document = root.find("GetLastFdId")
if error is None or document is None:
    print("   -> no answer")
    sys.exit(0)
print("   -> code %s (%s): fiscal document %s, fiscal sign %s, closed %s"
      % (error.get("id"), error.get("text"), document.get("id"), document.get("fmark"), document.get("date_time")))
PY
}

step "Posting a sale receipt: open (b), bread 45.50 x 1, milk 80.00 x 1.5, close with 200.00 cash (t)"
post $'b;0;Кассир;\ns;Хлеб;45.50;1;1;\ns;Молоко;80.00;1.5;1;\nt;200.00;0;\n'
step "Posting an X report (x)"
post $'x;\n'
step "Printed by the register"
grep ' PRINT ' "$root/register.log" | cut -d' ' -f3- || true
stop_operator

step "Starting the other family's register emulator (protocol 3, model 61 with a fiscal storage) on loopback TCP"
# It runs while its standard input stays open: a pipe held by this script.
mkfifo "$root/regn.in"
exec 3<>"$root/regn.in"
"$bin/regn_emulator" --tcp --protocol 3 --model 61 --log "$root/regn.log" <&3 > "$root/regn.out" 2>&1 &
regn_pid=$!
wait_for '^127.0.0.1:' "$root/regn.out"
regn_port=$(cut -d: -f2 "$root/regn.out" | head -1)

step "Installing the driver-library plug-in and libregn; the device server is told to load the plug-in"
install -D "$bin/libplugin_ovra54_qpellora.so" "$root/usr/lib/ZelmarSoft/QPellora/libplugin_ovra54_qpellora.so"
install -D "$bin/bins/linux-x64/libregn.so" "$root/usr/lib/ZelmarSoft/QPellora/bins/linux-x64/libregn.so"
cat > "$root/etc/ZelmarSoft/qpellora.cfg.xml" <<XML
<Pellora tcpPort="$server_port"><connection pluginLibrary="libplugin_ovra54_qpellora.so" IPAddress="127.0.0.1" IPPort="$regn_port"/></Pellora>
XML
step "Starting the operator program again"
start_operator "$root/operator-driverlib.out"
step "Posting a sale receipt: open (b), bread 45.50 x 1, milk 19.99 x 1.5, close with 100.00 cash (10000 kopecks) under the general taxation system (tmde)"
post $'b;0;Кассир;\ns;Хлеб;45.50;1;1;\ns;Молоко;19.99;1.5;1;\ntmde;10000;0;0;0;0;1\n'
step "Posting an X report (x)"
post $'x;\n'
step "The receipt the register closed (kopecks), with its fiscal document's number and fiscal sign"
grep '^RECEIPT ' "$root/regn.log" | cut -d' ' -f2- || true
step "Its fiscal document read back from the device server (GetLastFdId)"
last_document "$server_port"
stop_operator
