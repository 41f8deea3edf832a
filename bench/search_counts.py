#!/usr/bin/env python3
"""Independent counts for the search benchmark.

Reads a database the way the index update program sees it (the texts of
DOC.KV0, the character tables of KVSYS.COM), extracts the words of every
document with the tokenizer rules of the update program written out afresh
here, and then:

  queries  PROGDIR OUT   writes a scripted search session (one command a line,
                         code page 437) drawn from the vocabulary
  counts   PROGDIR QUERIES OUT
                         writes, for every step of QUERIES, the number of
                         documents the search must report (0 = the step finds
                         nothing and is ignored)
  tokens   PROGDIR OUT   writes every document as "number<TAB>words" (UTF-8,
                         blank-separated mapped words) for the FTS5 side

Only the standard library is used.
"""

import random
import re
import sys

BLOCK = 256
TEXT_AT = 9
TEXT_SIZE = 247
END = 0x1A
CR = 0x0D


def le16(b, at):
    return b[at] | (b[at + 1] << 8)


class Tables:
    def __init__(self, progdir):
        with open(f"{progdir}/KVSYS.COM", "rb") as f:
            image = f.read(1280)
        self.display = image[0:256]
        self.cls = [image[0x100 + 2 * i] for i in range(256)]
        self.mapped = [image[0x100 + 2 * i + 1] for i in range(256)]
        self.drive = chr(image[0x46F])
        ext_len = image[0x481]
        self.extension = image[0x482:0x482 + ext_len].decode("latin-1")

    def char(self, raw):
        t = self.display[raw]
        if t in (0x0A, 0x09):
            t = 0x20
        return (t, self.mapped[t], self.cls[t])


def texts(progdir, tables):
    """Yields (document number, text bytes of its chain) for every document."""
    with open(f"{progdir}/{tables.drive}/DOC.KV0", "rb") as f:
        doc = f.read()
    with open(f"{progdir}/{tables.drive}/ACCESS.KV0", "rb") as f:
        access = f.read(512)
    last = le16(access, 4)
    records = len(doc) // BLOCK
    for n in range(5, min(last, records - 1) + 1):
        block = doc[n * BLOCK:(n + 1) * BLOCK]
        if le16(block, 0) != 1 or block[2] != 0x20 or le16(block, 7) != n:
            continue  # free, map or continuation record
        stream = bytearray()
        seen = set()
        r = n
        while r and r not in seen and r < records:
            seen.add(r)
            b = doc[r * BLOCK:(r + 1) * BLOCK]
            stream += b[TEXT_AT:TEXT_AT + TEXT_SIZE]
            r = le16(b, 3)
        yield n, bytes(stream)


def stop_words(progdir, tables):
    words = set()
    try:
        with open(f"{progdir}/{tables.drive}/STOPWORD.{tables.extension}", "rb") as f:
            data = f.read()
    except OSError:
        return words
    word = bytearray()
    for raw in data + b" ":
        _, m, c = tables.char(raw)
        if c == 10:
            word.append(m)
        elif word:
            if len(word) <= 10:
                words.add(bytes(word))
            word = bytearray()
    return words


def extract(stream, tables):
    """The words of one text: runs of word characters with connectors between
    word characters, number separators between digits, hyphenation marks
    dropped across line ends, class 4 skipped, $( ... $) hidden."""
    blank = tables.char(0x20)
    state = {"pos": 0, "end": False, "skip": False,
             "cur": tables.char(CR), "prev": tables.char(CR)}

    def read():
        while True:
            if state["cur"][2] != 4:
                state["prev"] = state["cur"]
            if state["pos"] >= len(stream):
                state["end"] = True
                state["cur"] = tables.char(END)
                return
            state["cur"] = tables.char(stream[state["pos"]])
            state["pos"] += 1
            prev_t = state["prev"][0]
            if prev_t == ord("$"):
                if state["cur"][0] == ord("("):
                    state["skip"] = True
                    state["cur"] = blank
                elif state["cur"][0] == ord(")"):
                    state["skip"] = False
                    state["cur"] = blank
            elif prev_t == END:
                state["end"] = True
                return
            if not (state["skip"] or state["cur"][2] == 4):
                return

    def is_digit(m):
        return ord("0") <= m <= ord("9")

    words = set()
    read()
    while True:
        word = bytearray()

        def append(m):
            if len(word) < 20:
                word.append(m)

        if state["cur"][2] == 10:
            append(state["cur"][1])
            while True:
                read()
                c = state["cur"][2]
                if c == 10:
                    append(state["cur"][1])
                elif c == 1:
                    if state["prev"][2] == 10:
                        read()
                        if state["cur"][2] == 10:
                            append(state["prev"][1])
                            append(state["cur"][1])
                elif c == 2:
                    if is_digit(state["prev"][1]):
                        read()
                        if is_digit(state["cur"][1]):
                            append(state["prev"][1])
                            append(state["cur"][1])
                        else:
                            t, m, _ = state["cur"]
                            state["cur"] = (t, m, 2)
                            if not state["end"]:
                                state["pos"] -= 1
                elif c == 3:
                    if state["prev"][2] == 10:
                        read()
                        if state["cur"][0] == CR:
                            read()
                            while state["cur"][0] == 0x20 and not state["end"]:
                                read()
                        if state["cur"][2] == 10:
                            append(state["cur"][1])
                if state["cur"][2] != 10:
                    break
            if len(word) > 1:
                words.add(bytes(word))
        read()
        if state["end"]:
            break
    return words


def build_index(progdir):
    tables = Tables(progdir)
    stops = stop_words(progdir, tables)
    index = {}
    documents = {}
    for n, stream in texts(progdir, tables):
        words = {w for w in extract(stream, tables) if not (len(w) <= 10 and w in stops)}
        documents[n] = words
        for w in words:
            index.setdefault(w, set()).add(n)
    return index, documents


def pattern_regex(argument):
    out = b""
    for ch in argument:
        if ch == ord("*"):
            out += b".*?"
        elif ch == ord("?"):
            out += b"."
        else:
            out += re.escape(bytes([ch]))
    return re.compile(out, re.DOTALL)


def matching_documents(index, argument):
    """Documents of every key the argument matches; None when none matches."""
    if not argument:
        return None
    if b"*" not in argument and b"?" not in argument:
        return index.get(argument)
    rx = pattern_regex(argument)
    found = None
    for key, docs in index.items():
        if rx.fullmatch(key):
            found = set(docs) if found is None else found | docs
    return found


def evaluate(index, queries):
    counts = []
    current = None
    for line in queries:
        command, _, argument = line.partition(b" ")
        argument = argument.replace(b"-", b"")[:20]
        docs = matching_documents(index, argument)
        result = None
        if docs is not None:
            if command == b"F":
                result = docs
            elif current is None:
                result = None  # the search program refuses the step
            elif command == b"U":
                result = current & docs
            elif command == b"N":
                result = current - docs
            elif command == b"O":
                result = current | docs
        if result:
            current = result
            counts.append(len(result))
        else:
            counts.append(0)
    return counts


def make_queries(index, count=400, seed=4711):
    rng = random.Random(seed)
    words = sorted(w for w in index if re.fullmatch(rb"[A-Z]{3,20}", w))
    frequent = sorted(words, key=lambda w: -len(index[w]))[:300]
    out = []

    def word():
        return rng.choice(frequent if rng.random() < 0.6 else words)

    while len(out) < count:
        kind = rng.random()
        if kind < 0.20:
            out.append(b"F " + word())
        elif kind < 0.35:
            w = word()
            out.append(b"F " + w[:rng.randint(2, min(5, len(w)))] + b"*")
        elif kind < 0.45:
            w = word()
            out.append(b"F *" + w[-rng.randint(3, min(5, len(w))):])
        elif kind < 0.57:
            w = bytearray(word())
            w[rng.randrange(len(w))] = ord("?")
            out.append(b"F " + bytes(w))
        else:
            out.append(b"F " + rng.choice(frequent))
            for _ in range(3):
                out.append(rng.choice([b"U ", b"N ", b"O "]) + word())
    return out[:count]


def main(argv):
    mode, progdir = argv[1], argv[2]
    index, documents = build_index(progdir)
    if mode == "queries":
        with open(argv[3], "wb") as f:
            f.write(b"".join(q + b"\n" for q in make_queries(index)))
    elif mode == "counts":
        with open(argv[3], "rb") as f:
            queries = [l for l in f.read().split(b"\n") if l]
        with open(argv[4], "w") as f:
            f.write("".join(f"{c}\n" for c in evaluate(index, queries)))
    elif mode == "tokens":
        with open(argv[3], "w", encoding="utf-8") as f:
            for n in sorted(documents):
                text = " ".join(sorted(w.decode("cp437") for w in documents[n]))
                f.write(f"{n}\t{text}\n")
    else:
        raise SystemExit(f"unknown mode {mode}")


if __name__ == "__main__":
    main(sys.argv)
