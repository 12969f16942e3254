#!/usr/bin/python3
"""make_template_variants.py TEMPLATE OUTDIR: writes variants of the Word
template into OUTDIR, one NAME.docx each: placeholders split, duplicated or
missing, malformed or undecodable markup, archives without the main part,
truncated or pointing past their end, and archives whose other entries use
unusual methods, directory entries and data descriptors."""

import bz2
import os
import struct
import subprocess
import sys
import zipfile
import zlib

DOCUMENT = "word/document.xml"


def read_entries(path):
    with zipfile.ZipFile(path) as archive:
        return [{"name": info.filename, "data": archive.read(info.filename), "time": info.date_time}
                for info in archive.infolist()]


def dos_time(when):
    year, month, day, hour, minute, second = when
    return (hour << 11) | (minute << 5) | (second // 2), ((year - 1980) << 9) | (month << 5) | day


def compress(method, data):
    if method == 0:
        return data
    if method == 8:
        packer = zlib.compressobj(6, zlib.DEFLATED, -15)
        return packer.compress(data) + packer.flush()
    if method == 12:
        return bz2.compress(data)
    if method == 93:
        return subprocess.run(["zstd", "-q", "-c", "-3"], input=data, capture_output=True, check=True).stdout
    raise ValueError(method)


def build(entries):
    """Each entry: name, data, and optionally method (8), raw (the stored
    bytes as they are), crc, flags, time."""
    out = bytearray()
    central = bytearray()
    for entry in entries:
        name = entry["name"].encode()
        data = entry["data"]
        method = entry.get("method", 8)
        stored = entry["raw"] if "raw" in entry else compress(method, data)
        crc = entry.get("crc", zlib.crc32(data))
        flags = entry.get("flags", 0)
        time, date = dos_time(entry.get("time", (2025, 1, 1, 0, 0, 0)))
        offset = len(out)
        described = flags & 8
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, time, date,
                           0 if described else crc, 0 if described else len(stored),
                           0 if described else len(data), len(name), 0)
        out += name + stored
        if described:
            out += struct.pack("<IIII", 0x08074B50, crc, len(stored), len(data))
        attributes = (0o40755 << 16) | 0x10 if entry["name"].endswith("/") else 0o100644 << 16
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 20, flags, method, time, date, crc,
                               len(stored), len(data), len(name), 0, 0, 0, 0, attributes, offset)
        central += name
    directory_offset = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), directory_offset, 0)
    return bytes(out)


def with_document(entries, change):
    result = []
    for entry in entries:
        entry = dict(entry)
        if entry["name"] == DOCUMENT:
            entry["data"] = change(entry["data"])
        result.append(entry)
    return result


def replaced(old, new, count=1):
    def change(data):
        assert old in data, old
        return data.replace(old, new, count)
    return change


def variants(template):
    entries = read_entries(template)
    with open(template, "rb") as f:
        original = f.read()
    para = lambda name: b"<w:r><w:t>{{%s}}</w:t></w:r>" % name
    yield "split-placeholder", build(with_document(entries, replaced(
        para(b"PARA_29"),
        b'<w:r><w:t>{{PARA_</w:t></w:r><w:proofErr w:type="spellStart"/>'
        b'<w:r><w:rPr><w:b/></w:rPr><w:t>29</w:t></w:r><w:proofErr w:type="spellEnd"/>'
        b'<w:r><w:t xml:space="preserve">}} </w:t></w:r>')))
    yield "notary-split", build(with_document(entries, replaced(
        para(b"PARA_NOTAR_INTRO"), b"<w:r><w:t>{{PARA_NOTAR_</w:t></w:r><w:r><w:t>INTRO}}</w:t></w:r>")))
    yield "duplicated-placeholder", build(with_document(entries, replaced(
        para(b"PARA_73"), para(b"PARA_73") + b"</w:p><w:p>" + para(b"PARA_73"))))
    yield "missing-placeholder", build(with_document(entries, replaced(
        para(b"PARA_84"), "<w:r><w:t>Verfügung: {{PARA_84}}</w:t></w:r>".encode())))
    yield "malformed-xml", build(with_document(entries, replaced(
        b"<w:t>{{PARA_29}}</w:t></w:r>", b"<w:t>{{PARA_29}}</w:r></w:r>")))
    yield "invalid-utf8", build(with_document(entries, replaced(b"Notariatsakt", b"Notariats\xff\xfeakt")))
    yield "no-document-part", build([dict(e, name="word/Document.xml") if e["name"] == DOCUMENT else e
                                     for e in entries])
    yield "text-file", "Dies ist keine Word-Vorlage, nur ein Text.\n".encode()
    yield "truncated", original[: len(original) // 2]
    past_end = bytearray(original)
    end = original.rfind(b"PK\x05\x06")
    struct.pack_into("<I", past_end, end + 16, len(original) + 100)
    yield "directory-past-end", bytes(past_end)
    yield "bad-crc", build([dict(e, crc=zlib.crc32(e["data"]) ^ 1) if e["name"] == DOCUMENT else e
                            for e in entries])
    yield "encrypted", build([dict(e, flags=1) if e["name"] == DOCUMENT else e for e in entries])

    # Every other entry in a form the writer must copy without looking
    # inside: stored, bzip2, Zstandard, an unknown method, data
    # descriptors, directory entries; the main part itself as Zstandard.
    unusual = []
    methods = {"word/styles.xml": 0, "word/numbering.xml": 12, "word/settings.xml": 93, DOCUMENT: 93}
    for entry in entries:
        if entry["name"] == "word/document.xml":
            unusual.append({"name": "word/", "data": b"", "method": 0, "time": (2024, 6, 30, 12, 34, 56)})
        entry = dict(entry, method=methods.get(entry["name"], 8))
        if entry["name"] in ("word/fontTable.xml", "docProps/app.xml"):
            entry["flags"] = 8
        unusual.append(entry)
    unusual.insert(2, {"name": "customXml/", "data": b"", "method": 0})
    unusual.append({"name": "customXml/opaque.bin", "data": b"unbekannt", "method": 99, "raw": b"\x01\x02\x03"})
    yield "unusual-entries", build(unusual)


def main():
    template, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for name, data in variants(template):
        with open(os.path.join(folder, name + ".docx"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
