#!/usr/bin/env python3
"""Prints the first of COUNT consecutive loopback ports that can be listened on right now.

    free-ports.py START COUNT

The search begins at START moved by this process's id, so that two test runs on one machine (two
clones, or two builds) seldom land on the same ports, and stays in 20000-31999, below the range
the system hands to connecting sockets, where another test's connection could hold a port. A port
counts as free when a listener with address reuse, as the product's, binds it on 127.0.0.1 and
on ::1 (where the machine has IPv6). A moment's answer: a caller that then finds its port held
asks again.
"""
import os
import socket
import sys

FIRST = 20000
LAST = 31999


def can_listen(port):
    for family, address in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
        try:
            probe = socket.socket(family, socket.SOCK_STREAM)
        except OSError:
            continue  # no such family on this machine
        try:
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            probe.bind((address, port))
            probe.listen(1)
        except OSError as error:
            if family == socket.AF_INET6 and error.errno == 99:  # ::1 not configured
                continue
            return False
        finally:
            probe.close()
    return True


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: free-ports.py START COUNT\n")
        return 2
    start, count = int(sys.argv[1]), int(sys.argv[2])
    span = LAST - FIRST + 1 - count
    offset = (start - FIRST + (os.getpid() % 512) * 8) % span
    for attempt in range(span):
        first = FIRST + (offset + attempt * 7) % span
        if all(can_listen(first + index) for index in range(count)):
            print(first)
            return 0
    sys.stderr.write("free-ports.py: no %d free ports in %d-%d\n" % (count, FIRST, LAST))
    return 1


if __name__ == "__main__":
    sys.exit(main())
