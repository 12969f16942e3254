"""Small PDFs written object by object, for fixtures whose structure must be
exactly as a producer writes it (tests/tools/pdfa-fixtures)."""


def latin1(text):
    return text.encode("latin-1") if isinstance(text, str) else text


def stream(dictionary, data):
    """A stream object: the dictionary's entries (without << >>) and the data."""
    data = latin1(data)
    return b"<< " + latin1(dictionary) + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write(path, objects, trailer=""):
    """Objects numbered 1..n in the order given, object 1 the catalog, with a
    correct classic cross-reference table."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + latin1(body) + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R %s >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, latin1(trailer), xref)
    with open(path, "wb") as file:
        file.write(out)


HELVETICA = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
