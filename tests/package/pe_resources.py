"""The resources of a Windows program (a PE file) as Explorer reads them: the version
resource and the pictures of the program's icon."""

import struct

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD


class BadProgram(Exception):
    pass


def _unpack(fmt, data, offset):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise BadProgram(f"a {size}-byte field at {offset} lies beyond the file's "
                         f"{len(data)} bytes")
    return struct.unpack_from(fmt, data, offset)


def _utf16z(data, offset):
    """A UTF-16 string ended by a zero character, and the offset after that character."""
    end = offset
    while data[end:end + 2] != b"\0\0":
        if end + 2 > len(data):
            raise BadProgram(f"the string at {offset} has no end")
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def _align4(offset):
    return (offset + 3) & ~3


class Resources:
    """Every resource of a program: type -> name -> the data of its first language."""

    def __init__(self, data):
        if data[:2] != b"MZ":
            raise BadProgram("no MZ header")
        (pe,) = _unpack("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise BadProgram("no PE header")
        sections, optional_size = _unpack("<H12xH", data, pe + 6)
        optional = pe + 24
        (magic,) = _unpack("<H", data, optional)
        directories = {0x10B: 96, 0x20B: 112}.get(magic)
        if directories is None:
            raise BadProgram(f"unknown optional header {magic:#x}")
        resource_rva, _ = _unpack("<II", data, optional + directories + 2 * 8)
        self._sections = []
        for i in range(sections):
            virtual_size, rva, raw_size, raw = _unpack(
                "<IIII", data, optional + optional_size + 40 * i + 8)
            self._sections.append((rva, max(virtual_size, raw_size), raw))
        self._data = data
        self.by_type = {}
        if resource_rva == 0:
            return
        self._base = self._offset(resource_rva)
        for kind, names in self._directory(self._base):
            self.by_type[kind] = {}
            for name, languages in self._directory(names):
                first = next(iter(self._directory(languages)), None)
                if first is not None:
                    rva, size = _unpack("<II", data, first[1])
                    self.by_type[kind][name] = data[self._offset(rva):self._offset(rva) + size]

    def _offset(self, rva):
        for start, size, raw in self._sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise BadProgram(f"address {rva:#x} lies in no section")

    def _directory(self, offset):
        """The entries of a resource directory: (id or name, file offset of what it holds)."""
        named, numbered = _unpack("<12xHH", self._data, offset)
        for i in range(named + numbered):
            name, target = _unpack("<II", self._data, offset + 16 + 8 * i)
            if name & 0x80000000:
                (length,) = _unpack("<H", self._data, self._base + (name & 0x7FFFFFFF))
                start = self._base + (name & 0x7FFFFFFF) + 2
                name = self._data[start:start + 2 * length].decode("utf-16-le")
            yield name, self._base + (target & 0x7FFFFFFF)

    def of_type(self, kind):
        return self.by_type.get(kind, {})


def _version_node(data, offset):
    """One node of a version resource: (key, value, children)."""
    length, value_length, kind = _unpack("<HHH", data, offset)
    key, position = _utf16z(data, offset + 6)
    position = _align4(position)
    if kind == 1:
        value = data[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = data[position:position + value_length]
        position += value_length
    children = []
    position = _align4(position)
    while position < offset + length:
        child = _version_node(data, position)
        children.append(child[:3])
        position = _align4(child[3])
    return key, value, children, offset + length


def version_info(path):
    """The version resource of a program: its fixed file and product versions, each as
    four numbers, and its strings (ProductName, FileVersion, ...) by name."""
    with open(path, "rb") as f:
        versions = Resources(f.read()).of_type(RT_VERSION)
    if not versions:
        raise BadProgram(f"{path} has no version resource")
    data = next(iter(versions.values()))
    key, fixed, children, _ = _version_node(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise BadProgram(f"{path}: the version resource begins with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = _unpack("<6I", fixed, 0)
    if signature != FIXED_FILE_INFO_SIGNATURE:
        raise BadProgram(f"{path}: the fixed file information is signed {signature:#x}")
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, entries in tables:
                strings.update((name, value) for name, value, _ in entries)

    def quad(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    return {"file": quad(file_ms, file_ls), "product": quad(product_ms, product_ls),
            "strings": strings}


def icon_pictures(path):
    """The pictures of the program's icon (its first icon group), as stored."""
    with open(path, "rb") as f:
        resources = Resources(f.read())
    groups = resources.of_type(RT_GROUP_ICON)
    if not groups:
        raise BadProgram(f"{path} has no icon")
    group = next(iter(groups.values()))
    _, _, count = _unpack("<HHH", group, 0)
    icons = resources.of_type(RT_ICON)
    pictures = []
    for i in range(count):
        (number,) = _unpack("<H", group, 6 + 14 * i + 12)
        if number not in icons:
            raise BadProgram(f"{path}: the icon group names the missing picture {number}")
        pictures.append(icons[number])
    return pictures
