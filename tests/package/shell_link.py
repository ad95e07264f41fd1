"""A Windows shortcut (.lnk, the Shell Link binary format) as Explorer reads it when the
shortcut is clicked: the program it starts and the working folder ("Start in")."""

import struct

HAS_TARGET_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
HAS_NAME = 0x4
HAS_RELATIVE_PATH = 0x8
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1
HEADER_SIZE = 0x4C


class BadShortcut(Exception):
    pass


def _zero_ended(data, offset, unicode):
    if unicode:
        end = offset
        while data[end:end + 2] not in (b"\0\0", b""):
            end += 2
        return data[offset:end].decode("utf-16-le")
    # The ANSI code page of the writer is not recorded; the test's paths are ASCII.
    end = data.index(b"\0", offset)
    return data[offset:end].decode("cp1252", errors="replace")


def read(path):
    """{"target", "working_dir", "arguments", "description", "icon"} of a shortcut file;
    a string that the shortcut lacks is None."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE:
        raise BadShortcut(f"{path} is no shortcut")
    (flags,) = struct.unpack_from("<I", data, 0x14)
    position = HEADER_SIZE
    if flags & HAS_TARGET_ID_LIST:
        (size,) = struct.unpack_from("<H", data, position)
        position += 2 + size
    link = {"target": None}
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags, _, base, _, suffix = struct.unpack_from(
            "<7I", data, position)
        if info_flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
            if header_size >= 0x24:
                base_unicode, suffix_unicode = struct.unpack_from("<II", data, position + 28)
                link["target"] = (_zero_ended(data, position + base_unicode, True) +
                                  _zero_ended(data, position + suffix_unicode, True))
            else:
                link["target"] = (_zero_ended(data, position + base, False) +
                                  _zero_ended(data, position + suffix, False))
        position += size
    # The strings follow in this order, each a count of characters and the characters.
    for flag, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        link[name] = None
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, position)
            position += 2
            width = 2 if flags & IS_UNICODE else 1
            text = data[position:position + width * count]
            if len(text) != width * count:
                raise BadShortcut(f"{path}: its {name} runs past the end of the file")
            position += width * count
            # Some writers count the string's ending zero as well.
            link[name] = text.decode("utf-16-le" if width == 2 else "cp1252").rstrip("\0")
    return link
