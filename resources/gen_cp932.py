#!/usr/bin/env python3
"""Turns a table of UTF-8 texts into a C++ table of code page 932 byte strings.

Input lines: KEY<TAB>TEXT; blank lines and lines starting with '#' are skipped.
KEY is a number. The output defines `const Cp932Text NAME[]` and `NAME_count`.
"""
import sys


def escape(data: bytes) -> str:
    out = []
    for b in data:
        if 0x20 <= b < 0x7F and chr(b) not in '"\\?':
            out.append(chr(b))
        else:
            out.append('\\x%02X""' % b)
    return '"' + ''.join(out) + '"'


def main() -> int:
    src, dst, name = sys.argv[1], sys.argv[2], sys.argv[3]
    rows = []
    with open(src, encoding='utf-8') as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            key, sep, text = line.partition('\t')
            if not sep:
                sys.exit(f'{src}:{lineno}: expected KEY<TAB>TEXT')
            try:
                data = text.encode('cp932')
            except UnicodeEncodeError as e:
                sys.exit(f'{src}:{lineno}: not in code page 932: {e}')
            rows.append((int(key, 0), data))
    with open(dst, 'w', encoding='ascii') as f:
        f.write('// Generated from %s; do not edit.\n' % src.split('/')[-1])
        f.write('#include "resources/cp932_text.h"\n\n')
        f.write('extern const Cp932Text %s[] = {\n' % name)
        for key, data in rows:
            f.write('    {%d, %d, %s},\n' % (key, len(data), escape(data)))
        f.write('};\n')
        f.write('extern const int %s_count = %d;\n' % (name, len(rows)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
