#!/usr/bin/env python3
"""Writes the seeds of the chart drawing fuzz target into corpus/chart_drawing/: one
chart of every plot kind with ordinary values, and a few with NaN, infinite and huge
values, thousands of points, sparse caches, labels and a legend."""

import pathlib
import struct

OUT = pathlib.Path(__file__).parent / "corpus" / "chart_drawing"


def raw(x):
    # Value family 0: the eight bytes of a double as they are.
    return bytes([0]) + struct.pack("<d", x)


def small(n):
    return bytes([1, n & 0xFF])


def special(k):
    # 0 NaN, 1 inf, 2 -inf, 3 0, 4 -0, 5 denormal, 6 max, 7 -max, 8 1e-300
    return bytes([2, k])


def chart(kind, options, series, labels=None, legend=True, blanks=0, axes=b"\x10\x03\x02" * 2):
    out = bytes([kind, options | (64 if labels is not None else 0), 1, 2]) + struct.pack("<H", 150) + bytes([100])
    out += struct.pack("<H", 0) + bytes([40])
    if labels is not None:
        out += bytes([labels, 0])
    out += bytes([len(series) - 1])
    for shape, points, extra in series:
        out += bytes([shape])
        out += struct.pack("<H", len(points)) if shape & 1 else bytes([len(points)])
        for p in points:
            if shape & 2:
                out += bytes([0])  # sparse index step
            out += p
        out += extra
    out += axes
    out += bytes([1 if legend else 0, blanks])
    return out


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    ordinary = [small(3), small(7), small(2), small(5)]
    seeds = {}
    for kind, name in enumerate(["bar", "line", "pie", "doughnut", "area", "scatter", "radar"]):
        x_values = [small(1), small(2), small(3), small(4)] if kind == 5 else []
        series = [(8 | 4, ordinary + x_values, b""), (8 | 4, list(reversed(ordinary)) + x_values, b"")]
        seeds[f"ok_{name}"] = chart(kind, 0, series, labels=1 | 2 | 8)
    hostile = [special(0), special(1), small(4), special(2), special(6), special(7), special(5), raw(1e308)]
    for kind, name in enumerate(["bar", "line", "pie", "doughnut", "area", "scatter", "radar"]):
        x_values = hostile if kind == 5 else []
        seeds[f"hostile_{name}"] = chart(kind, 2 | 4, [(8, hostile + x_values, b""), (2, hostile[2:] + x_values[2:], b"")],
                                         labels=1 | 8 | 32)
    many = [small(i % 200 - 100) for i in range(3000)]
    seeds["many_points_line"] = chart(1, 32, [(1 | 4, many, b"")], labels=1, blanks=1)
    seeds["many_points_bar"] = chart(0, 4, [(1, many, b""), (1, many, b"")], legend=True)
    for name, data in seeds.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
