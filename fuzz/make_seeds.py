#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The function-plots developers
# SPDX-License-Identifier: MIT

"""Writes the seed corpus of chart_fuzzer into fuzz/corpus/.

Each seed is one configuration byte and a list of operations in the format
chart_fuzzer.cpp reads. Run it again after changing that format.
"""
import math
import pathlib
import struct

(ADD_RAW, ADD_SPECIAL, ADD_RUN, CLEAR, MARGIN_TOP, LABELS_SEPARATION, CHART3D_PERCENT,
 TITLE_VISIBLE, TITLE_LINES, VIEW3D, LEGEND_VISIBLE, RESIZE, MARKS_VISIBLE,
 MARKS_ARROW_LENGTH, REATTACH, PAINT, X_MULTIPLIER, Y_MULTIPLIER, ADD_STYLED, X_ORDER, SERIES_TITLE, LINE_WIDTH,
 WHEEL, DRAG, KEY, SET_RANGE, HOVER, DOUBLE_CLICK, COPY_DATA) = range(29)
KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_PLUS, KEY_MINUS, KEY_HOME, KEY_ESCAPE = range(8)
DRAG_LEFT, DRAG_MIDDLE, DRAG_CTRL_LEFT = range(3)
ORDER_NONE, ORDER_ASCENDING, ORDER_DESCENDING = range(3)

# Indices into the fuzzer's table of special values.
ZERO, NEG_ZERO, ONE, MINUS_ONE, NAN, INF, NEG_INF, E308, NEG_E308, DMAX, DLOWEST, DENORM, \
    NEG_DENORM, DMIN, E_300, P029, E15, NEG_E15, TWO53, E_7, LAST, LAST_MINUS_1, NEXT_LAST, \
    FIRST, BEFORE_FIRST, PAST_INT = range(26)


def add_raw(x, y):
    return bytes([ADD_RAW]) + struct.pack('<dd', x, y)


def add_special(x, y):
    return bytes([ADD_SPECIAL, x, y])


def add_run(n, x0, step, pattern, scale):
    return bytes([ADD_RUN]) + struct.pack('<H', n - 1) + bytes([x0, step, pattern, scale])


def small(op, value):
    return bytes([op, 0]) + struct.pack('<b', value)


def large(op, value):
    return bytes([op, 1]) + struct.pack('<i', value)


def flag(op, on):
    return bytes([op, 1 if on else 0])


def side(n):
    """The operand the fuzzer reads as a side of n pixels."""
    return n - 1 if n <= 640 else 0xe000 | (n - 1)


def resize(w, h):
    return bytes([RESIZE]) + struct.pack('<HH', side(w), side(h))


def op(code):
    return bytes([code])


def sine_plot():
    """What the program's first plot command does to a chart."""
    s = flag(TITLE_VISIBLE, False) + small(LABELS_SEPARATION, 20) + small(MARGIN_TOP, 10)
    s += op(CLEAR)
    for i in range(-22, 23):
        s += add_raw(i * 0.29, math.sin(i * 0.29))
    return bytes([0]) + s + resize(225, 197) + op(PAINT)


def specials():
    s = resize(300, 200)
    for x in range(26):
        s += add_special(x, (x * 7) % 26)
    return bytes([1]) + s + op(PAINT) + flag(VIEW3D, False) + op(PAINT)


def unordered():
    s = b''
    for x in (5.0, 4.0, 4.0, -3.0, 10.0, 4.0, -0.0, 0.0, -1e308, 1e308):
        s += add_raw(x, x / 2)
    s += add_special(LAST, ONE) + add_special(LAST_MINUS_1, NAN) + add_special(FIRST, INF)
    s += add_special(BEFORE_FIRST, DENORM)
    return bytes([2]) + resize(400, 300) + s + op(PAINT)


def settings():
    s = resize(1, 1) + op(PAINT) + resize(2, 2) + op(PAINT)
    s += add_run(30, ZERO, ONE, 0, ONE)
    for v in (-1, 0, 50, 100, 101, 127, -128):
        s += small(MARGIN_TOP, v) + small(LABELS_SEPARATION, v) + small(CHART3D_PERCENT, v)
        s += op(PAINT)
    for v in (-2**31, 2**31 - 1, 1000000):
        s += large(MARGIN_TOP, v) + large(LABELS_SEPARATION, v) + large(CHART3D_PERCENT, v)
        s += large(MARKS_ARROW_LENGTH, v) + op(PAINT)
    s += bytes([TITLE_LINES, 4]) + flag(TITLE_VISIBLE, True) + flag(LEGEND_VISIBLE, False)
    s += resize(4000, 4000) + op(PAINT) + resize(17, 3999) + op(PAINT)
    s += resize(3999, 9) + op(PAINT)
    return bytes([3]) + s


def many_points():
    s = resize(300, 200) + add_run(2048, NEG_E15, TWO53, 1, E308) + op(PAINT)
    s += op(CLEAR) + op(PAINT) + add_run(2048, ZERO, E_7, 2, ONE) + op(PAINT)
    s += add_run(500, DLOWEST, E308, 0, DMAX) + op(PAINT)
    return bytes([4]) + s


def multipliers():
    s = resize(320, 240) + add_run(40, MINUS_ONE, P029, 0, E15)
    for m in (E308, ZERO, MINUS_ONE, NAN, DENORM, ONE):
        s += bytes([X_MULTIPLIER, m]) + op(PAINT) + bytes([Y_MULTIPLIER, m]) + op(PAINT)
    return bytes([5]) + s


def styled_order():
    """Labels and colours must follow their points through inserts and sorts."""
    s = resize(240, 180)
    for i, x in enumerate((ONE, ZERO, LAST, MINUS_ONE, NAN, E15, FIRST, NEG_ZERO)):
        s += bytes([ADD_STYLED, x, (i * 5) % 26, (i % 3) * 40, (i % 2) * (i + 1)])
    s += bytes([X_ORDER, ORDER_NONE]) + add_special(MINUS_ONE, ONE) + add_special(ONE, TWO53)
    s += bytes([ADD_STYLED, ZERO, ONE, 9, 9]) + op(PAINT)
    s += bytes([X_ORDER, ORDER_DESCENDING]) + bytes([ADD_STYLED, P029, E_7, 7, 0]) + op(PAINT)
    s += bytes([X_ORDER, ORDER_ASCENDING]) + op(PAINT)
    return bytes([1]) + s


def lifecycle():
    s = add_run(10, MINUS_ONE, P029, 0, ONE) + flag(MARKS_VISIBLE, True)
    s += small(MARKS_ARROW_LENGTH, 8) + op(REATTACH) + op(PAINT) + op(REATTACH)
    s += flag(MARKS_VISIBLE, False) + op(PAINT)
    s += bytes([SERIES_TITLE, 40, LINE_WIDTH, 9]) + op(PAINT) + bytes([SERIES_TITLE, 0])
    return bytes([6]) + resize(220, 160) + s


def point(x, y):
    """Operands of a position: the fuzzer maps them into [-10, side + 10)."""
    return struct.pack('<HH', x + 10, y + 10)


def wheel(x, y, angle):
    return bytes([WHEEL]) + point(x, y) + struct.pack('<h', angle)


def drag(kind, x0, y0, x1, y1):
    return bytes([DRAG, kind]) + point(x0, y0) + point(x1, y1)


def interaction():
    """Zoom, pan, keys, readout and copy over a sine, then over extremes."""
    s = resize(300, 220)
    for i in range(-22, 23):
        s += add_raw(i * 0.29, math.sin(i * 0.29))
    s += wheel(150, 100, 120) + wheel(150, 100, -360) + drag(DRAG_LEFT, 80, 60, 200, 150)
    s += drag(DRAG_MIDDLE, 100, 100, 140, 80) + drag(DRAG_CTRL_LEFT, 120, 90, 60, 40)
    s += bytes([HOVER]) + point(150, 110) + op(PAINT) + op(COPY_DATA)
    for k in (KEY_LEFT, KEY_UP, KEY_PLUS, KEY_PLUS, KEY_MINUS, KEY_RIGHT, KEY_DOWN, KEY_HOME):
        s += bytes([KEY, k])
    s += drag(DRAG_LEFT, 200, 150, 80, 60) + bytes([DOUBLE_CLICK]) + point(150, 100)
    s += bytes([SET_RANGE, 0, DMAX, DLOWEST, SET_RANGE, 1, DLOWEST, DMAX]) + op(PAINT)
    s += bytes([SET_RANGE, 0, DLOWEST, DMAX]) + wheel(150, 100, -1200) + op(PAINT)
    s += op(CLEAR) + add_special(DENORM, NEG_DENORM) + add_special(DMIN, DENORM)
    s += add_special(E308, NEG_E308)
    for _ in range(40):
        s += wheel(150, 100, 1200)
    s += op(PAINT) + drag(DRAG_MIDDLE, 150, 100, 290, 210) + op(PAINT) + op(COPY_DATA)
    for _ in range(40):
        s += wheel(20, 30, -1200)
    s += drag(DRAG_LEFT, 100, 80, 103, 84) + op(PAINT)
    return bytes([7]) + s


def main():
    corpus = pathlib.Path(__file__).resolve().parent / 'corpus'
    corpus.mkdir(exist_ok=True)
    for name, make in (('sine-plot', sine_plot), ('specials', specials),
                       ('unordered', unordered), ('settings', settings),
                       ('many-points', many_points), ('multipliers', multipliers),
                       ('styled-order', styled_order), ('lifecycle', lifecycle),
                       ('interaction', interaction)):
        (corpus / name).write_bytes(make())


if __name__ == '__main__':
    main()
