#!/usr/bin/env python3
"""check_program_identity.py <program.exe> <version> <description> <file name>

The manifest and the version resource of a program we ship, read from its file as Windows
reads them: the manifest (RT_MANIFEST 1) is well-formed XML that asks for administrator
rights, version 6 of the common controls and system DPI awareness, and names Vista to
Windows 10/11; the version resource has a fixed part of the right size and signature with
the product's version, and the texts Windows shows in US English, code page 1252.
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_VERSION, RT_MANIFEST = 16, 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}


class Fault(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Fault(what)


def resource(image, type_id, name_id):
    """The bytes of resource type_id/name_id (its first language), or None."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    check(image[pe:pe + 4] == b"PE\0\0", "not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    root_rva = struct.unpack_from("<I", image, directories + 2 * 8)[0]
    table = [struct.unpack_from("<8xIIII", image, optional + optional_size + 40 * i)
             for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw in table:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise Fault("address %#x lies in no section" % rva)

    root = offset(root_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<12xHH", image, directory)
        for i in range(named + ids):
            yield struct.unpack_from("<II", image, directory + 16 + 8 * i)

    def child(directory, wanted):
        for name, target in entries(directory):
            if wanted is None or name == wanted:
                return root + (target & 0x7FFFFFFF), bool(target & 0x80000000)
        return None, False

    level = root
    for wanted in (type_id, name_id, None):
        level, is_directory = child(level, wanted)
        if level is None:
            return None
        check(is_directory == (wanted is not None), "resource tree malformed")
    data_rva, size = struct.unpack_from("<II", image, level)
    start = offset(data_rva)
    return image[start:start + size]


def check_manifest(data, version):
    check(data is not None, "no manifest (RT_MANIFEST 1)")
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        raise Fault("manifest is not well-formed XML: %s" % error)
    check(root.tag == ASM_V1 + "assembly" and root.get("manifestVersion") == "1.0",
          "manifest root is not <assembly manifestVersion=\"1.0\">")
    identity = root.find(ASM_V1 + "assemblyIdentity")
    check(identity is not None and identity.get("type") == "win32" and identity.get("name")
          and identity.get("version") == version + ".0", "manifest identity")
    level = root.find("%strustInfo/%ssecurity/%srequestedPrivileges/%srequestedExecutionLevel"
                      % ((ASM_V3,) * 4))
    check(level is not None and level.get("level") == "asInvoker"
          and level.get("uiAccess") == "false",
          "manifest does not run the program as its invoker (it elevates itself when needed)")
    controls = [dependency for dependency in root.iter(ASM_V1 + "assemblyIdentity")
                if dependency.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
          and controls[0].get("publicKeyToken") == "6595b64144ccf1df"
          and controls[0].get("processorArchitecture") == "*",
          "manifest names no common controls 6")
    dpi = root.find("%sapplication/%swindowsSettings/%sdpiAware"
                    % (ASM_V3, ASM_V3, WINDOWS_SETTINGS))
    check(dpi is not None and dpi.text == "true", "manifest is not DPI aware")
    systems = {os.get("Id") for os in root.iter(COMPATIBILITY + "supportedOS")}
    check(systems == SUPPORTED_OS, "manifest supportedOS: %s" % sorted(systems))


def version_node(data, at):
    """(key, value bytes, text type, children, end) of the version block node at offset at."""
    length, value_length, text = struct.unpack_from("<HHH", data, at)
    check(length >= 6 and at + length <= len(data), "version block lengths")
    key_end = data.index(b"\0\0", at + 6)
    while (key_end - at - 6) % 2:
        key_end = data.index(b"\0\0", key_end + 1)
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if text else value_length
    value = data[value_at:value_at + value_size]
    children, child = [], (value_at + value_size + 3) & ~3
    while child < at + length:
        node = version_node(data, child)
        children.append(node)
        child = (node[4] + 3) & ~3
    return key, value, text, children, at + length


def check_version(data, version, description, file_name):
    check(data is not None, "no version resource (RT_VERSION 1)")
    key, fixed, _, children, _ = version_node(data, 0)
    check(key == "VS_VERSION_INFO", "version block key")
    check(len(fixed) == 52, "fixed version part of %d bytes" % len(fixed))
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    check(signature == 0xFEEF04BD, "fixed version signature %#x" % signature)
    numbers = [int(n) for n in version.split(".")] + [0]
    expected = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
    check((file_ms, file_ls) == expected and (product_ms, product_ls) == expected,
          "fixed version numbers")
    blocks = {node[0]: node for node in children}
    tables = {node[0].upper(): node for node in blocks["StringFileInfo"][3]}
    check("040904E4" in tables, "no US English, code page 1252 texts")
    texts = {node[0]: node[1].decode("utf-16-le").rstrip("\0") for node in tables["040904E4"][3]}
    wanted = {"CompanyName": "Quindle Software", "ProductName": "Tavlo",
              "FileVersion": version, "ProductVersion": version,
              "FileDescription": description, "OriginalFilename": file_name}
    for name, text in wanted.items():
        check(texts.get(name) == text, "%s is %r, not %r" % (name, texts.get(name), text))
    translation = blocks["VarFileInfo"][3][0]
    check(translation[0] == "Translation" and translation[1] == struct.pack("<HH", 0x409, 1252),
          "translation is not US English, code page 1252")


def main(program, version, description, file_name):
    with open(program, "rb") as file:
        image = file.read()
    try:
        check_manifest(resource(image, RT_MANIFEST, 1), version)
        check_version(resource(image, RT_VERSION, 1), version, description, file_name)
    except (Fault, KeyError, IndexError, ValueError, struct.error) as fault:
        print("%s: %s" % (program, fault), file=sys.stderr)
        return 1
    print("%s: manifest and version resource of %s %s" % (program, description, version))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
