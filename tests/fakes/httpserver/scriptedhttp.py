#!/usr/bin/env python3
"""A scripted HTTP server on 127.0.0.1 for the tests.

usage: scriptedhttp.py SCRIPT LOG [FILES]
SCRIPT is a JSON file {"<path>": [response, ...]}: the n-th request to a path
(query left out) gets the n-th response, the last one repeats; rewriting the
script starts the count again. A response is
{"status": 200, "body": "...", "headers": {...}, "delay": seconds}. Every
request is appended to LOG as one JSON line (method, target, headers, body).
With FILES, GET and HEAD of any path not in the script serve the files of that
folder with byte ranges; a response may also hold "stall_after": bytes, after
which the body pauses for "stall" seconds, "cut" closing the connection there;
"ranges": false answers without byte ranges, "length": false without a length.
Prints the port it listens on, then serves until killed.
"""
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SCRIPT, LOG = sys.argv[1], sys.argv[2]
FILES = sys.argv[3] if len(sys.argv) > 3 else None
counts = {}
script_stamp = [None]
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "target": self.path,
                 "headers": {k: v for k, v in self.headers.items()},
                 "body": body.decode("utf-8", "replace")}
        with lock, open(LOG, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def scripted(self):
        path = self.path.split("?", 1)[0]
        with open(SCRIPT) as f:
            script = json.load(f)
        if not script.get(path):
            return None
        with lock:
            stamp = os.stat(SCRIPT).st_mtime_ns
            if stamp != script_stamp[0]:  # a new script starts counting afresh
                script_stamp[0] = stamp
                counts.clear()
            n = counts.get(path, 0)
            counts[path] = n + 1
        answers = script[path]
        return answers[min(n, len(answers) - 1)]

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        answer = self.scripted()
        if answer is None and FILES:
            return self.serve_file(None)
        if answer is None:
            answer = {"status": 404, "body": ""}
        if "file" in answer:
            return self.serve_file(answer)
        time.sleep(answer.get("delay", 0))
        data = answer.get("body", "").encode("utf-8")
        self.send_response(answer.get("status", 200))
        for k, v in answer.get("headers", {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def serve_file(self, answer):
        answer = answer or {}
        name = answer.get("file") or self.path.split("?", 1)[0].lstrip("/")
        full = os.path.join(FILES, name)
        if not os.path.isfile(full):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(full, "rb") as f:
            data = f.read()
        status, start = 200, 0
        ranges = answer.get("ranges", True)
        rng = self.headers.get("Range")
        if ranges and rng and rng.startswith("bytes="):
            start = int(rng[6:].split("-")[0] or 0)
            status = 206
        part = data[start:]
        self.send_response(status)
        if ranges:
            self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        if answer.get("length", True):
            self.send_header("Content-Length", str(len(part)))
        else:
            self.close_connection = True  # the body ends with the connection
        if self.command == "HEAD":
            # Each GET on a connection of its own: a client may silently send a
            # GET again that broke on a reused connection.
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command == "HEAD":
            return
        stall_after = answer.get("stall_after")
        if stall_after is not None and stall_after < len(part):
            self.wfile.write(part[:stall_after])
            self.wfile.flush()
            time.sleep(answer.get("stall", 0))
            part = part[stall_after:]
            if answer.get("cut"):
                self.close_connection = True  # short of the announced length
                return
        self.wfile.write(part)

    do_GET = do_POST = do_HEAD = do_PUT = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
