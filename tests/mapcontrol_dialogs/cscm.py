#!/usr/bin/env python3
"""The colour scheme file "Cscm.bin" written and read with struct, apart from the control's code.

  cscm.py write DIR    writes the fixture files into DIR and DIR/expect.json (what each should load)
  cscm.py dump FILE    prints the file as JSON: size, count and each whole record
The layout: int32 count, then records of 421 bytes: uint8 name length, 20 name bytes, 71 state
colours, 24 shades, 5 reserved words (all 32-bit little-endian).
"""
import json
import os
import struct
import sys

RECORD = struct.Struct("<B20s71I24I5I")
assert RECORD.size == 421
SHADE_REF = 0x08000000


def record(name, states, shades, reserved=(0, 0, 0, 0, 0), length=None):
    raw = name.encode("latin-1")
    n = len(raw) if length is None else length
    return RECORD.pack(n, raw[:20].ljust(20, b"\0"), *states, *shades, *reserved)


def scheme(i, name, reserved=(0, 0, 0, 0, 0), length=None):
    # State c takes shade (c + i) % 24 + 1; shade s is a grey-ish colour that tells i and s apart.
    states = [SHADE_REF | ((c + i) % 24 + 1) for c in range(1, 72)]
    shades = [(i << 16) | (s << 8) | (s * 7 % 256) for s in range(1, 25)]
    return record(name, states, shades, reserved, length), {
        "name": name[:20],
        "state1": states[0],
        "state48": states[47],
        "shade1": shades[0],
        "shade24": shades[23],
        "reserved": list(reserved),
    }


def write(folder):
    os.makedirs(folder, exist_ok=True)
    cases = {}

    def put(file, data, loaded):
        with open(os.path.join(folder, file), "wb") as f:
            f.write(data)
        cases[file] = {"size": len(data), "schemes": loaded}

    a, ea = scheme(1, "ALPHA")
    b, eb = scheme(2, "BETA", reserved=(1, 2, 3, 0xFFFFFFFF, 5))
    put("two.bin", struct.pack("<i", 2) + a + b, [ea, eb])
    put("zero.bin", struct.pack("<i", 0), [])
    put("empty.bin", b"", [])
    put("three-bytes.bin", b"\x01\x00\x00", [])
    put("negative.bin", struct.pack("<i", -1) + a, [])
    # A count of 17 with 17 records: the table keeps 16.
    many = [scheme(i, "S%02d" % i) for i in range(1, 18)]
    put("count17.bin", struct.pack("<i", 17) + b"".join(r for r, _ in many), [e for _, e in many[:16]])
    # A count above what the file holds: only the whole records.
    put("short.bin", struct.pack("<i", 3) + a + b + b[:200], [ea, eb])
    put("huge-count.bin", struct.pack("<i", 0x7FFFFFFF) + a, [ea])
    # A name length of 25 takes the 20 name bytes there are.
    long, elong = scheme(3, "ABCDEFGHIJKLMNOPQRSTUVWXY", length=25)
    put("name25.bin", struct.pack("<i", 1) + long, [elong])
    # Shade numbers beyond 24 in the states.
    wild = record("WILD", [SHADE_REF | 99] + [SHADE_REF | 1] * 70, [0x00FFFFFF] * 24, (7, 7, 7, 7, 7))
    put("wild-shade.bin", struct.pack("<i", 1) + wild,
        [{"name": "WILD", "state1": SHADE_REF | 99, "state48": SHADE_REF | 1, "shade1": 0x00FFFFFF,
          "shade24": 0x00FFFFFF, "reserved": [7, 7, 7, 7, 7]}])
    with open(os.path.join(folder, "expect.json"), "w") as f:
        json.dump(cases, f, indent=1, sort_keys=True)


def dump(path):
    data = open(path, "rb").read()
    out = {"size": len(data)}
    if len(data) >= 4:
        out["count"] = struct.unpack_from("<i", data, 0)[0]
        out["schemes"] = []
        for k in range((len(data) - 4) // RECORD.size):
            v = RECORD.unpack_from(data, 4 + k * RECORD.size)
            length, name = v[0], v[1]
            states, shades, reserved = v[2:73], v[73:97], v[97:102]
            out["schemes"].append({"length": length, "name": name[:min(length, 20)].decode("latin-1"),
                                   "states": list(states), "shades": list(shades), "reserved": list(reserved)})
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        sys.exit(__doc__)
