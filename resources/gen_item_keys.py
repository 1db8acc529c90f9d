#!/usr/bin/env python3
"""Turns resources/item_keys.txt into a C++ table of item keys.

    gen_item_keys.py ITEM_KEYS LABELS OUTPUT

Input lines: KEY<TAB>LABEL<TAB>ENGLISH; blank lines and lines starting with '#' are
skipped. LABEL is a string-table id of LABELS or "-" (ENGLISH is then the item's name).
The output defines `const ItemKeyRow kItemKeyRows[]` and `kItemKeyRows_count`. Fails when
a key is not lower snake case ASCII, a label or English name is listed twice, or a label
of LABELS has no row.
"""
import re
import sys


def c_text(text: str) -> str:
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main() -> int:
    src, labels_path, dst = sys.argv[1:4]
    labels = set()
    with open(labels_path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line and not line.startswith('#'):
                labels.add(int(line.partition('\t')[0], 0))
    rows, seen_labels, seen_names = [], set(), set()
    with open(src, encoding='utf-8') as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            parts = line.split('\t')
            where = f'{src}:{lineno}'
            if len(parts) != 3:
                sys.exit(f'{where}: expected KEY<TAB>LABEL<TAB>ENGLISH')
            key, label, english = parts
            if not re.fullmatch(r'[a-z][a-z0-9]*(_[a-z0-9]+)*', key):
                sys.exit(f'{where}: key {key!r} is not lower snake case')
            if not english or not english.isascii():
                sys.exit(f'{where}: the English text must be ASCII and not empty')
            if label == '-':
                if english in seen_names:
                    sys.exit(f'{where}: the name {english!r} is listed twice')
                seen_names.add(english)
                number = 0
            else:
                number = int(label)
                if number not in labels:
                    sys.exit(f'{where}: label {number} is not in {labels_path}')
                if number in seen_labels:
                    sys.exit(f'{where}: label {number} is listed twice')
                seen_labels.add(number)
            rows.append((key, number, english))
    unlisted = sorted(labels - seen_labels)
    if unlisted:
        sys.exit(f'{src}: labels without a key: {unlisted}')
    with open(dst, 'w', encoding='ascii') as f:
        f.write('// Generated from item_keys.txt; do not edit.\n')
        f.write('#include "resources/item_key_row.h"\n\n')
        f.write('extern const ItemKeyRow kItemKeyRows[] = {\n')
        for key, number, english in rows:
            f.write('    {%s, %d, %s},\n' % (c_text(key), number, c_text(english)))
        f.write('};\n')
        f.write('extern const int kItemKeyRows_count = %d;\n' % len(rows))
    return 0


if __name__ == '__main__':
    sys.exit(main())
