#!/usr/bin/env python3
"""Writes the diagram fixtures of the file-dialog tests (run from this folder).

Each file is a small diagram as the program writes or once wrote it, or a damaged one:
the tests check what the Open dialog's preview shows of it."""
import struct

TREE = open('../../../../core/tests/data/segment_x.zdf', 'rb').read()[8:]  # the TREE chunk


def chunk(tag, version, body):
    return tag + struct.pack('<HI', version, len(body)) + body


def string(text):  # a tree string: count (length + 1), then the bytes
    data = text.encode('cp1252')
    return struct.pack('<H', len(data) + 1) + data


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


write('PAYROLL.JAV', b'JAV\0' + b'6.0\0'
      + chunk(b'KINF', 1, string('Payroll run\r\nmonthly, all staff'))
      + chunk(b'DATE', 2, string('27.12.2026 09:30 Anna') + struct.pack('<I', 1798364000))
      + chunk(b'PVER', 1, b'6.0\0')
      + chunk(b'ENDI', 1, b'')
      + TREE)
# A source file with its header: the last modification and the short information.
write('LEDGER.CPP', b'/* Zentavir V6.0 12.11.2026 16:45 Ben\r\nLedger totals\r\nper account */\r\n'
      b'/* Zentavir O\r\nIf=vertical\r\n */\r\nint main() { return 0; }\r\n')
# Version 2.4 of the old layout: the two texts right after the header, no chunks.
write('OLDLAYOUT.JAV', b'JAV\0' + b'2.4\0' + string('Old layout') + string('01.02.1995 08:00')
      + struct.pack('<I', 791625600) + b'\xff')
# Version 2.1 has the short information only.
write('OLD21.JAV', b'JAV\0' + b'2.1\0' + string('Only the short information') + b'\xff')
# A host edition's diagram: its texts are shown, it is never written.
write('HOSTED.VRX', b'VRX\0' + b'4.0\0' + chunk(b'KINF', 1, string('Host edition diagram'))
      + chunk(b'ENDI', 1, b''))
# A short information whose count reaches beyond its chunk: the preview stops there and shows
# nothing, not even the DATE chunk after it.
write('DAMAGED.JAV', b'JAV\0' + b'6.0\0'
      + b'KINF' + struct.pack('<HI', 1, 4) + struct.pack('<H', 60000) + b'ab'
      + chunk(b'DATE', 2, string('still read') + struct.pack('<I', 0))
      + chunk(b'ENDI', 1, b''))
# Cut off inside the chunk header after KINF.
write('TRUNCATED.JAV', b'JAV\0' + b'6.0\0' + chunk(b'KINF', 1, string('Before the cut')) + b'DA')
# Chunks of later versions are passed over, ENDI ends the header.
write('VERSIONS.JAV', b'JAV\0' + b'6.0\0'
      + chunk(b'KINF', 2, string('not this'))
      + chunk(b'DATE', 3, string('nor this') + struct.pack('<I', 0))
      + chunk(b'ENDI', 1, b'')
      + chunk(b'KINF', 1, string('after the end')))
