"""Map folders for the browser tests and benchmarks, written by the test itself: 24-bit
BMP levels whose every pixel tells where it lies, and a location list."""

import os
import struct

LOCATIONS = (b"0, 1700, 960, 1760, 1000\r\nCastle\r\n"
             b"0, 0, 0, 10, 10\r\n<b>Corner</b> & \"Co\"\r\n"
             b"2, 0, 0, 1023, 1023\r\nDeep Halls\r\n"
             b"-1\r\n")


def colour(x, y):
    """The colour of map pixel (x, y) as 0xRRGGBB: unique over a 4096-pixel square."""
    return (x & 0xFF) << 16 | (y & 0xFF) << 8 | (x >> 8) << 4 | (y >> 8)


def write_bmp(path, width, height, tint=0):
    """A bottom-up 24-bit BMP of colour(x, y), its red channel XORed with `tint`."""
    stride = (width * 3 + 3) // 4 * 4
    pad = b"\0" * (stride - width * 3)
    reds = bytes(((x & 0xFF) ^ tint) for x in range(width))
    blues_high = [((x >> 8) << 4) & 0xFF for x in range(width)]
    with open(path, "wb") as f:
        size = 54 + stride * height
        f.write(struct.pack("<2sIHHI", b"BM", size, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height,
                            2835, 2835, 0, 0))
        row = bytearray(width * 3)
        row[2::3] = reds
        blue_rows = {}
        for y in range(height - 1, -1, -1):
            low = y >> 8
            if low not in blue_rows:
                blue_rows[low] = bytes((b | low) & 0xFF for b in blues_high)
            row[0::3] = blue_rows[low]
            row[1::3] = bytes([y & 0xFF]) * width
            f.write(row)
            f.write(pad)


def write_maps(folder, level0=4096, others=1024, locations=LOCATIONS):
    """location.txt and lev0.bmp to lev5.bmp; each level's red channel tinted by its number
    so that levels tell apart."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "location.txt"), "wb") as f:
        f.write(locations)
    for level in range(6):
        side = level0 if level == 0 else others
        write_bmp(os.path.join(folder, f"lev{level}.bmp"), side, side, tint=level * 0x11)
