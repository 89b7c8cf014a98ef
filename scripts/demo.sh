#!/usr/bin/env bash
# Builds the suite and runs it end to end on this machine, with no register
# attached: the Vaviza-M register emulator on a loopback address, the device
# server with the Vaviza-M plug-in and the operator program in a throw-away
# installation (PELLORA_ROOT), then a sale receipt and an X report posted to
# the local HTTP port with curl. Prints the answer lines; cleans up on exit.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" >/dev/null
bin="$top/build/bin"

root=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pkill -KILL -f "$root/usr/lib/ZelmarSoft/QPellora/QPellora" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
register=127.0.77.$((RANDOM % 200 + 2))
server_port=$(free_port)
http_port=$(free_port)

"$bin/vaviza_emulator" --tcp "$register" --session-open --record "$root/register.log" > "$root/emulator.out" &
pids+=($!)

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

PELLORA_ROOT="$root" PELLORA_SINGLEAPP_KEY="pellora-demo-$$" QT_QPA_PLATFORM=offscreen \
  "$root/usr/lib/ZelmarSoft/DozerIduzu/QPellora.Dozeriduzu" > "$root/operator.out" 2>&1 &
pids+=($!)

for _ in $(seq 1 300); do
  curl -s -o /dev/null "http://127.0.0.1:$http_port/" 2>/dev/null && break
  sleep 0.2
done

post() { curl -s --max-time 120 --data-urlencode "data=$1" "http://127.0.0.1:$http_port/"; }
echo "== sale receipt"
post $'b;0;Кассир;\ns;Хлеб;45.50;1;1;\ns;Молоко;80.00;1.5;1;\nt;200.00;0;\n'
echo "== X report"
post $'x;\n'
echo "== printed by the register"
grep ' PRINT ' "$root/register.log" | cut -d' ' -f3- || true
