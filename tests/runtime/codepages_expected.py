#!/usr/bin/env python3
"""Writes the published code page mappings, from Python's codecs, as a C++ table."""
import sys

PAGES = [(1, 'cp437'), (4, 'cp858'), (5, 'cp852'), (6, 'cp860'), (8, 'cp863'), (9, 'cp865'),
         (10, 'cp866'), (22, 'cp1252'), (41, 'cp850'), (100, 'cp1251'), (102, 'koi8_r'),
         (103, 'latin_1'), (201, 'cp866')]


def decode(codec, b):
    try:
        return ord(bytes([b]).decode(codec))
    except UnicodeDecodeError:
        return -1


with open(sys.argv[1], 'w') as out:
    out.write('// Generated from Python codecs; -1 marks an unassigned byte.\n')
    out.write('const PublishedPage publishedPages[] = {\n')
    for encoding, codec in PAGES:
        values = ', '.join(str(decode(codec, b)) for b in range(256))
        out.write(f'    {{{encoding}, "{codec}", {{{values}}}}},\n')
    out.write('};\n')
