#!/usr/bin/env python3
"""Builds the corpus of the update benchmark.

    update_corpus.py CORPUS FOLDER SQL FILES

CORPUS is "fortunes" (every fortune of fortunes-de is one document) or
"limit" (about 32,600 short documents that fill DOC.KV0 up to the 32,768
records of its free-record map: the short fortunes, paragraphs of the German
man pages, paragraphs of the German Debian reference and groups of lines of
the German-English dictionary). Writes FILES files X1.TXT ... into FOLDER,
in code page 437 with CR LF line ends and the delivered separator "%%%%%",
the same documents in UTF-8 as one FTS5 transaction into SQL (default
durability: rollback journal, synchronous FULL), and the number of documents
to stdout.
"""
import glob
import gzip
import os
import re
import sys
import unicodedata

FORTUNES = "/usr/share/games/fortunes/de"
MANPAGES = "/usr/share/man/de"
REFERENCE = "/usr/share/debian-reference/debian-reference.de.txt.gz"
DICTIONARY = "/usr/share/trans/de-en"

LIMIT_DOCS = 32600
# One DOC.KV0 block holds 247 text bytes; the title line's prefix and the
# end byte need a few, so a document of at most this many bytes (CR LF
# counted) takes exactly one record.
ONE_BLOCK = 230


def to_cp437(text):
    out = []
    for ch in text:
        try:
            out.append(ch.encode("cp437"))
        except UnicodeEncodeError:
            plain = unicodedata.normalize("NFKD", ch).encode("cp437", "ignore")
            out.append(plain or b"?")
    return b"".join(out)


def clean(lines):
    lines = [l.rstrip() for l in lines]
    while lines and not lines[0].strip():
        lines.pop(0)
    while lines and not lines[-1].strip():
        lines.pop()
    return lines


def fortunes(short_only):
    docs = []
    for path in sorted(glob.glob(os.path.join(FORTUNES, "*.u8"))):
        text = open(path, "rb").read().decode("utf-8", "replace")
        for part in re.split(r"\r?\n%\r?\n", text):
            lines = clean(part.split("\n"))
            if lines:
                docs.append(lines)
    if short_only:
        docs = [d for d in docs if fits(d)]
    return docs


def fits(lines):
    return len(to_cp437("\r\n".join(lines) + "\r\n")) <= ONE_BLOCK


def paragraphs(lines, width=72):
    """Blank-line separated paragraphs, re-wrapped to WIDTH columns."""
    out, cur = [], []
    for line in lines + [""]:
        if line.strip():
            cur.append(line.strip())
            continue
        if cur:
            words, wrapped, row = " ".join(cur).split(), [], ""
            for w in words:
                if row and len(row) + 1 + len(w) > width:
                    wrapped.append(row)
                    row = w
                else:
                    row = (row + " " + w) if row else w
            if row:
                wrapped.append(row)
            out.append(wrapped)
            cur = []
    return out


ROFF_ESCAPE = re.compile(r"\\f[BIRPC]|\\f\(..|\\s[-+]?\d|\\\(..|\\[&|^%e-]|\\\*.")


def man_paragraphs():
    docs = []
    for path in sorted(glob.glob(os.path.join(MANPAGES, "man*", "*.gz"))):
        try:
            text = gzip.open(path).read().decode("utf-8", "replace")
        except OSError:
            continue
        lines = []
        for line in text.split("\n"):
            if line.startswith((".", "'")):
                macro = line.split(" ", 1)
                if macro[0] in (".PP", ".P", ".LP", ".SH", ".SS", ".TP", ".IP", ".sp", ".br"):
                    lines.append("")
                if macro[0] in (".B", ".I", ".BR", ".IR", ".RB", ".RI", ".BI", ".IB") and len(macro) > 1:
                    lines.append(macro[1].replace('"', ""))
                continue
            lines.append(ROFF_ESCAPE.sub("", line).replace("\\-", "-").replace("\\", ""))
        docs.extend(p for p in paragraphs(lines) if len(p) >= 2)
    return docs


def reference_paragraphs():
    text = gzip.open(REFERENCE).read().decode("utf-8", "replace")
    return [p for p in paragraphs(text.split("\n")) if len(p) >= 2]


def dictionary_groups(size=3):
    lines = [l.rstrip("\n") for l in open(DICTIONARY, encoding="utf-8", errors="replace")
             if l.strip() and not l.startswith("#")]
    docs = []
    for i in range(0, len(lines), size):
        group = []
        for entry in lines[i:i + size]:
            de, _, en = entry.partition("::")
            group.append(de.strip()[:70])
            group.append("  " + en.strip()[:70])
        docs.append(group)
    return docs


def limit():
    docs = fortunes(short_only=True)
    for source, share in ((man_paragraphs, 9000), (reference_paragraphs, 4000)):
        docs.extend([d for d in source() if fits(d)][:share])
    for d in dictionary_groups():
        if len(docs) >= LIMIT_DOCS:
            break
        if fits(d):
            docs.append(d)
    return docs[:LIMIT_DOCS]


def main():
    corpus, folder, sql_path, files = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    if corpus == "fortunes":
        docs = fortunes(short_only=False)
    elif corpus == "limit":
        docs = limit()
    else:
        sys.exit("unknown corpus %r (fortunes or limit)" % corpus)

    per = (len(docs) + files - 1) // files
    for f in range(files):
        part = docs[f * per:(f + 1) * per]
        with open(os.path.join(folder, "X%d.TXT" % (f + 1)), "wb") as out:
            out.write(b"%%%%%".join(to_cp437("\r\n".join(d) + "\r\n") for d in part))

    q = lambda s: "'" + s.replace("'", "''") + "'"
    with open(sql_path, "w", encoding="utf-8") as out:
        out.write("CREATE VIRTUAL TABLE docs USING fts5(title, body);\nBEGIN;\n")
        for d in docs:
            out.write("INSERT INTO docs VALUES(%s,%s);\n" % (q(d[0]), q("\n".join(d[1:]))))
        out.write("COMMIT;\n")
    print(len(docs))


if __name__ == "__main__":
    main()
