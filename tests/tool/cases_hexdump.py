"""tavilon-info hexdump: the dump against a reference written here from the layout."""
import os
import re

from tool_test import check, expect_errors

HEADER = "ADDR : 00 01 02 03 04 05 06 07 : 08 09 0A 0B 0C 0D 0E 0F : 0123456789ABCDEF"


def reference(data, crlf=False, prefix=b"", header=True):
    end = b"\r\n" if crlf else b"\n"
    out = []
    if header:
        out.append(prefix + HEADER.encode() + end)
        out.append(prefix + b"-" * 75 + end)
    for a in range(0, len(data), 16):
        line = data[a:a + 16]
        cells = ["%02X " % b if i < len(line) else "   " for i, b in
                 enumerate(list(line) + [0] * (16 - len(line)))]
        chars = "".join(chr(b) if 0x20 <= b <= 0x7E else "." for b in line)
        text = "%04X : " % a + "".join(cells[:8]) + ": " + "".join(cells[8:]) + ": " + chars
        out.append(prefix + text.encode() + end)
    return b"".join(out)


def sample_bytes(n):
    return bytes((i * 37 + 11) % 256 for i in range(n))


def write(ctx, name, data):
    path = ctx.temp(name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def case_hexdump_layout(ctx):
    data = sample_bytes(70) + b"\x7f\x80\xff AZaz~"
    path = write(ctx, "block.bin", data)
    p = ctx.path(path)
    runs = [
        ([], reference(data)),
        (["--crlf"], reference(data, crlf=True)),
        (["--prefix", "> "], reference(data, prefix=b"> ")),
        (["--no-header"], reference(data, header=False)),
        (["--offset", "5", "--count", "20"], reference(data[5:25])),
        (["--offset", "0x10", "--count", "0x3"], reference(data[16:19])),
        (["--offset", "60"], reference(data[60:])),
        (["--count", "1000"], reference(data)),  # held at the end of the file
        (["--offset", str(len(data))], reference(b"")),
    ]
    for args, want in runs:
        out, err = ctx.run_ok("hexdump", p, *args)
        check(out == want, "hexdump %s: got %r, want %r" % (args, out[:200], want[:200]))
        check(err == "", "hexdump %s: stderr %r" % (args, err))
    # --output writes the same bytes to a file.
    target = ctx.temp("dump.txt")
    rc, out, err = ctx.run("hexdump", p, "--output", ctx.path(target))
    check(rc == 0 and out == b"", "--output: exit %d, stdout %r, stderr %r" % (rc, out[:80], err))
    with open(target, "rb") as f:
        check(f.read() == reference(data), "--output FILE holds the dump")


def case_hexdump_wide(ctx):
    # Addresses from 0x10000 on take five digits and widen their lines; the file is read
    # and dumped in blocks of 0x10000 bytes, whose dumps join as one.
    data = sample_bytes(0x30000 + 40)
    path = ctx.path(write(ctx, "wide.bin", data))
    out, _ = ctx.run_ok("hexdump", path)
    check(out == reference(data), "the dump of %d bytes differs from the reference" % len(data))
    check(b"\n10020 : " in out, "a five-digit address")
    for args, part, prefix, crlf, header in [
        (["--offset", "0xFFF3", "--count", "0x10020"], data[0xFFF3:0x20013], b"", False, True),
        (["--offset", "7", "--prefix", "> ", "--crlf"], data[7:], b"> ", True, True),
        (["--offset", "0x10000", "--no-header"], data[0x10000:], b"", False, False),
        (["--count", "0x20000"], data[:0x20000], b"", False, True),
    ]:
        out, _ = ctx.run_ok("hexdump", path, *args)
        check(out == reference(part, crlf=crlf, prefix=prefix, header=header),
              "hexdump %s differs from the reference" % args)
    target = ctx.temp("wide.txt")
    ctx.run_ok("hexdump", path, "--offset", "3", "-o", ctx.path(target))
    with open(target, "rb") as f:
        check(f.read() == reference(data[3:]), "-o FILE holds the whole dump")


def case_hexdump_not_files(ctx):
    """What is not a regular file is refused with one line before anything is read."""
    fifo = ctx.temp("pipe")
    os.mkfifo(fifo)
    why = r"not a regular file \(a device, a pipe or a socket\)$"
    expect_errors(ctx, [([ctx.path(path), "--count", "16"], 1, r".*%s: %s" % (name, why))
                        for path, name in [("/dev/zero", "zero"), (fifo, "pipe")]],
                  before=["hexdump"])


def case_hexdump_errors(ctx):
    path = ctx.path(write(ctx, "small.bin", b"abc"))
    missing = ctx.path(ctx.temp("no-such-file.bin"))
    cases = [
        (["hexdump"], 2, r"hexdump needs FILE"),
        (["hexdump", path, "--offset", "4"], 2, r"--offset 4 lies beyond the end of .* \(3 bytes\)"),
        (["hexdump", path, "--count", "abc"], 2, r"--count must be a number of bytes"),
        (["hexdump", path, "--offset", "-1"], 2, r"--offset must be a byte offset"),
        (["hexdump", path, "--offset", "0x"], 2, r"--offset must be a byte offset"),
        (["hexdump", path, "--count", "99999999999999999999"], 2, r"--count must be"),
        (["hexdump", path, "--format", "json"], 2, r"--format does not apply to hexdump"),
        (["hexdump", missing], 1, re.escape(missing) + r": no such file"),
        (["hexdump", ctx.path(ctx.tmp)], 1, r".*: is a folder, not a file"),
    ]
    expect_errors(ctx, cases)


CASES = {
    "hexdump-layout": case_hexdump_layout,
    "hexdump-wide": case_hexdump_wide,
    "hexdump-errors": case_hexdump_errors,
    "hexdump-not-files": case_hexdump_not_files,
}
