#!/usr/bin/env python3
"""A real FTP server on 127.0.0.1 for the tests.

usage: ftpserver.py ROOT USER:PASSWORD:PERMS [...]
Prints the port it listens on, then serves until killed. PERMS are the
server's permission letters (e change folder, l list, r read, a/w write,
d delete, m make folder, ...).
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root = sys.argv[1]
    authorizer = DummyAuthorizer()
    for account in sys.argv[2:]:
        user, password, perms = account.split(":", 2)
        authorizer.add_user(user, password, root, perm=perms)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    logging.basicConfig(level=logging.ERROR)
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
