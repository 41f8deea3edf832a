#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (tests/fuzz/corpus/<target>/).

The database seeds are real: the built programs prepare a data disk, read
documents with LESE, run the index update and a search session, and the files
they leave become the seeds. Usage: make_seeds.py <build dir>. Crash
reproducers found later live in the same folders (names starting "crash-")
and are left alone.
"""
import os
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1])
binary = os.path.join(build, "bin")
corpus = os.path.join(here, "corpus")
work = "/tmp/kv-fuzz-seeds"
MARK = b"\n@KV@\n"

DOCS = (b"Erster Brief\r\nHallo Welt, das ist ein Test.\r\nZahlen 3.14 und Wort-\r\n"
        b"  trennung sowie a:b Verbindung.\r\n%%%%%Zweiter Brief\r\n"
        b"Noch ein Dokument mit Welt und Haus.\r\n$(ausgeblendet$) sichtbar\r\n"
        b"%%%%%Dritter Text\r\nHaus Garten Baum Welt Wasser \x84rger \x9a\r\n")
STOPWORDS = b"der die das und ein\r\nmit\r\n"
SYNONYMS = b"HAUS = GEBAEUDE, HUETTE;\r\nWELT = ERDE, GLOBUS;\r\n"
DB_FILES = ["ACCESS.KV0", "DOC.KV0", "TERM.KV0", "DUMMY1.KV0", "INV.KV0"]


def run(prog, stdin, program=None):
    subprocess.run([os.path.join(binary, program or "kv")], input=stdin, cwd=prog,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"}, check=False)


def fresh(name, docs=DOCS):
    prog = os.path.join(work, name)
    shutil.rmtree(prog, ignore_errors=True)
    os.makedirs(os.path.join(prog, "A"))
    subprocess.run([os.path.join(binary, "kvmkconf"), "--kv-bat", prog], check=True,
                   stdout=subprocess.DEVNULL)
    put(prog, "A/X1.TXT", docs)
    put(prog, "A/STOPWORD.TXT", STOPWORDS)
    put(prog, "A/SYNONYM.TXT", SYNONYMS)
    return prog


def put(prog, name, data):
    with open(os.path.join(prog, name), "wb") as f:
        f.write(data)


def get(prog, name):
    path = os.path.join(prog, name)
    return open(path, "rb").read() if os.path.exists(path) else b""


def database(prog):
    return [get(prog, "A/" + f) for f in DB_FILES]


def seed(target, name, sections):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(MARK.join(sections))


# Data disks in several states.
pending = fresh("pending")  # three documents read in, not indexed yet
run(pending, b"VOR\nSeeds\nE\nL X*.TXT\nN\nB\nB\n")
indexed = fresh("indexed")  # the same, indexed
run(indexed, b"VOR\nSeeds\nE\nL X*.TXT\nN\nB\n\232\nB\n")
handed = fresh("handed")  # indexed, then a search handed a document out
run(handed, b"VOR\nSeeds\nE\nL X*.TXT\nN\nB\n\232\nB\n")
run(handed, b"FINDEN WELT\nUND HAUS\nVER\n", "kvmain")
deleted = fresh("deleted")  # indexed, then a search deleted documents
run(deleted, b"VOR\nSeeds\nE\nL X*.TXT\nN\nB\n\232\nB\n")
run(deleted, b"FINDEN HAUS\nL\231SCHEN\nJ\nBEENDEN\n", "kvmain")
writing = fresh("writing")  # a new document is out in the word processor
run(writing, b"VOR\nSeeds\nE\nL X*.TXT\nN\nB\n\232\nB\n")
run(writing, b"E\nS\nNeuer Brief\n", "kvmeny")
# Enough documents for posting lists that go on in continuation blocks.
many = fresh("many", b"%%%%%".join(
    b"Titel\r\nalle wort%d nummer%d\r\n" % (i % 40, i % 7) for i in range(260)))
run(many, b"VOR\nViele\nE\nL X*.TXT\nN\nB\n\232\nB\n")

# The search program.
commands = [
    b"FINDEN WELT\nUND HAUS\nODER GARTEN\nNICHT BAUM\nZEIGEN\n\n\n\nTITEL\nGESCH\nENT\n"
    b"BEENDEN\n",
    b"INDEX\n\n\nINDEX W\n\nSYN EIN\nFINDEN HAUS\nTITEL 3\nSYN AUS\nFIN W*\nFIN ?ELT\nBEENDEN\n",
    b"FIN WELT\nZEIGEN 5\n\nABSP\nA:OUT.TXT\nJ\nL\231SCHEN 6\nJ\nVER 7\nBEENDEN\n",
    b"HILFE\nX\nFINDEN\nUND WELT\nENT 3\nGESCH\nFIND 3.14\nFIND A:B\nBEENDEN\n",
]
for i, c in enumerate(commands):
    seed("search_program", "indexed-%d" % i, [b""] + database(indexed) + [b"", c])
seed("search_program", "pending", [b""] + database(pending) + [b"", b"FINDEN WELT\nHILFE\nB\n"])
seed("search_program", "handed", [b""] + database(handed) +
     [get(handed, "A/BOOL.KV0"), b"ZEIGEN\n\nGESCH\nENT\nBEENDEN\n", b"",
      b"Zweiter Brief\r\nGe\x84ndert: Welt und Haus und Garten\r\n\x1a"])
seed("search_program", "deleted", [b""] + database(deleted) + [b"", commands[0]])

# Host file faults (fuzz::ArmFaults): kind (0 open, 1 create, 2 read,
# 3 write, 4 close, 5 delete, 6 rename), n, code.
def faults(*triples):
    return bytes(b for t in triples for b in t)


seed("search_program", "fault-read", [b""] + database(indexed) +
     [b"", commands[0], faults((2, 5, 0))])
seed("search_program", "fault-write", [b""] + database(handed) +
     [get(handed, "A/BOOL.KV0"), b"ZEIGEN\nVER\n", faults((3, 1, 0), (4, 2, 0)),
      get(handed, "A/WORK0.TXT")])

# The index update.
for name, prog in [("pending", pending), ("deleted", deleted), ("handed", handed)]:
    seed("update_program", name, [b""] + database(prog) + [STOPWORDS, SYNONYMS])
seed("update_program", "pending-plain", [b""] + database(pending) + [b"", b""])
seed("update_program", "bad-synonyms", [b""] + database(pending) +
     [b"ein\r\n" * 3, b"HAUS = ; = WELT, ,X;\r\nLANGESWORTMITVIELENZEICHEN = A;"])

seed("update_program", "fault-write", [b""] + database(pending) +
     [STOPWORDS, SYNONYMS, faults((3, 6, 0))])
seed("update_program", "fault-read", [b""] + database(deleted) +
     [STOPWORDS, SYNONYMS, faults((2, 9, 1), (6, 0, 0))])

# The document copy.
seed("copy_program", "writing", [b""] + database(writing) +
     [b"Neuer Brief\r\nText des neuen Briefs\r\nmit zwei Zeilen\r\n\x1a"])
seed("copy_program", "writing-long", [b""] + database(writing) +
     [b"Lang\r\n" + b"x" * 700 + b"\r\n"])
seed("copy_program", "handed", [b""] + database(handed) + [get(handed, "A/WORK0.TXT")])

seed("copy_program", "fault", [b""] + database(writing) + [b"Text\r\n", faults((3, 1, 0))])

# The main menu.
menu_inputs = [
    b"PLATTE\n\nHILFE\n\nHILFE WAHL\n\nBEENDEN\n",
    b"E\nL EXTERN.TXT\nJ\nB\nB\n",
    b"WAHL A\nE\nKOPIE 5\n",
    b"E\nHILFE LESE\n\nKOPIE 99\nB\nPLATTE\n\nB\n",
    b"VOR\nNeu\nE\nS\nTitel\n",
    b"INFO\n",
]
for i, c in enumerate(menu_inputs):
    seed("menu_program", "indexed-%d" % i, [b""] + database(indexed) + [DOCS, c])
seed("menu_program", "fault", [b""] + database(indexed) +
     [DOCS, menu_inputs[1], faults((3, 2, 0), (2, 4, 0))])
seed("menu_program", "writing", [b""] + database(writing) + [DOCS, b"B\n"])

# Single readers.
seed("index", "indexed", [get(indexed, "A/INV.KV0"), b"WELT\nH\nZ\n\n"])
seed("index", "many", [get(many, "A/INV.KV0"), b"ALLE\nWORT1\nNUMMER\nTITEL\nZ\n"])
seed("tokenizer", "term", [get(pending, "A/TERM.KV0"), b"", b"\x05\x00\x06\x00\x07\x00"])
seed("tokenizer", "doc", [get(indexed, "A/DOC.KV0"), b"", b"\x05\x00\x06\x00\x07\x00"])
seed("free_map", "indexed", [get(indexed, "A/DOC.KV0"),
                             b"R\x00\x00\x07\x00S\x05\x00\x07\x00I\x06\x00\x07\x00"
                             b"S\x05\x00\x07\x00W\x00\x00\x00\x00"])
seed("free_map", "many", [get(many, "A/DOC.KV0")[:8192],
                          b"R\x00\x00\x07\x00S\x05\x00\x20\x00I\x09\x00\x20\x00W\x00\x00\x00\x00"])
seed("stop_words", "plain", [STOPWORDS, b""])
seed("stop_words", "long", [b"langeswortmitvielzeichen " + b" ".join(
    b"w%d" % i for i in range(140)), b"\x02\x00"])
seed("synonyms", "plain", [SYNONYMS, b""])
seed("synonyms", "errors", [b"HAUS = ; = WELT, ,X;\r\nA=B;C", b"\x01\x00"])
seed("external", "docs", [DOCS, b"%%%%%", b"EXTERN.TXT\n*.*\nA:?THER.DAT\nNOEXT\nB:X\n"])
seed("external", "cross", [b"a" * 126 + b"%%%%%" + b"b" * 200, b"%%%%%", b""])
seed("command", "plain", [b"", b"FINDEN$UND$NICHT$$",
                          b"finden welt\nZEIGEN 12\nind w*rt-teil\nL\224SCHEN 99999\n"])
config = get(indexed, "KVSYS.COM")
seed("config", "default", [config])
seed("drive_map", "plain", [b"A=A\nB = B\n# note\nC=/nonexistent\n\nA = B\n",
                            b"A:DOC.KV0\nB:X\nKVSYS.COM\nA:../X\nQ:A\nA:LONGNAME1.TXT\n"])
seed("codepage", "umlauts", [b"Gr\xc3\xbc\xc3\x9fe \xc3\x84rger \xe2\x94\x80 \xf0\x9f\x98\x80 \xc3"])
seed("codepage", "cp437", [bytes(range(256))])
seed("install_program", "plain", [b"", b"EDITOR\nAB\n"])
seed("install_program", "retry", [b"", b"\nTOOLONGNAME\nvi\nZ\nA\n"])
kvterm = open(os.path.join(binary, "KVTERM.DAT"), "rb").read()
seed("adapt_program", "choose", [kvterm, config, b"A\n1\nJ\n"])
seed("adapt_program", "manual", [kvterm, config, b"A\n\n\n\n\n0\n27\n91\n72\n255\n"])
table = open(os.path.join(here, "..", "..", "termadapt", "terminals.txt"), "rb").read()
seed("terminal_table", "delivered", [table, b"2\nJ\n"])
print("seeds written to", corpus)
