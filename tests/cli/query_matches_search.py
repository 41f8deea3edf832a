#!/usr/bin/env python3
"""belmora query gives the search program's answers, on the fortunes corpus.

Every fortune of Debian's fortunes-de is one document: a script without a
terminal prepares the disk, imports them and runs the update (interrupted
once by Ctrl-C between two runs, then finished by a second update). The
query list of the search benchmark (bench/search_counts.py: single words,
prefixes, leading "*", "?" patterns, UND / NICHT / ODER chains) then runs
twice: as one scripted session of the search program kvmain, with TITEL
after each query, and as one `belmora query` per query. Each query must give
the same documents and count, or, when one of its steps selects nothing in
the search program, exit status 1.

  query_matches_search.py BUILD_DIR SOURCE_DIR
Exit status 77 (skipped) without fortunes-de.
"""

import glob
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

CORPUS = "/usr/share/games/fortunes/de"
FOUND = re.compile(rb"^(\d+) Dokument\(e\) erf\x81llt\(en\) alle Bedingungen")
NONE = b"Kein Dokument erf\x81llte alle Bedingungen. Befehl ignoriert"
PROMPT = b"Datenplatte: A. Befehl eingeben: "
TITLE = re.compile(rb"^ *(\d+)  ")


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def main(build, source):
    files = sorted(glob.glob(f"{CORPUS}/*.u8"))
    if not files:
        print(f"skipped: no fortunes-de in {CORPUS}")
        return 77
    belmora = os.path.join(build, "bin", "belmora")
    work = tempfile.mkdtemp()
    home = os.path.join(work, "home")
    env = dict(os.environ, BELMORA_HOME=home, LC_ALL="C")

    fortunes = []
    for name in files:
        with open(name, encoding="utf-8", errors="replace") as f:
            for part in re.split(r"(?m)^%\n", f.read()):
                if part.strip() and "%%%%%" not in part and "\\" not in part:
                    fortunes.append(part)
    corpus = os.path.join(work, "fortunes.txt")
    with open(corpus, "w", encoding="utf-8") as f:
        f.write("%%%%%".join(fortunes))

    def run(*args, check=True):
        p = subprocess.run([belmora, *args], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, start_new_session=True)
        if check and p.returncode != 0:
            fail(f"belmora {args[0]}: exit status {p.returncode}: {p.stderr!r}")
        return p

    run("prepare", "Fortunes")
    numbers = run("import", corpus).stdout.split()
    if len(numbers) != len(fortunes):
        fail(f"import gave {len(numbers)} numbers for {len(fortunes)} fortunes")

    # Ctrl-C while the chain runs: it stops between two runs, and a second
    # update finishes what is left.
    p = subprocess.Popen([belmora, "update"], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(0.2)
    p.send_signal(signal.SIGINT)
    out, err = p.communicate()
    interrupted = p.returncode == 130
    if interrupted:
        if b"durch Strg-C unterbrochen" not in err:
            fail(f"Ctrl-C: {err!r}")
        pending = json.loads(run("stats", "--format", "json").stdout)["pending"]
        if not 0 < pending < len(fortunes):
            fail(f"Ctrl-C left {pending} pending")
    elif p.returncode != 0:
        fail(f"interrupted update: exit status {p.returncode}: {err!r}")
    run("update")
    stats = json.loads(run("stats", "--format", "json").stdout)
    if stats["pending"] != 0 or stats["searchable"] != len(fortunes):
        fail(f"after the update: {stats}")
    check = subprocess.run([os.path.join(build, "bin", "kvcheck"), "-s", "A"], cwd=home,
                           capture_output=True)
    if check.returncode != 0:
        fail(f"kvcheck: {check.stdout!r}")

    queries_file = os.path.join(work, "queries.txt")
    subprocess.run([sys.executable, os.path.join(source, "bench", "search_counts.py"), "queries",
                    home, queries_file], check=True)
    steps = [line for line in open(queries_file, "rb").read().split(b"\n") if line]
    queries = []
    for step in steps:
        if step.startswith(b"F ") or not queries:
            queries.append([])
        queries[-1].append(step)

    # The search program: each query, then TITEL, with enough empty answers
    # for its pages (a spare one is an empty command, which changes nothing).
    session = b"I\n"
    for query in queries:
        session += b"\n".join(query) + b"\nT\n" + b"\n" * (len(fortunes) // 22 + 2)
    session += b"B\nB\n"
    kv = subprocess.run([os.path.join(build, "bin", "kv")], cwd=home, input=session,
                        capture_output=True, env=dict(os.environ, LC_ALL="C"))
    screen = kv.stdout.replace(b"\r\n", b"\n")
    # Split the screen at the prompts: each part starts with the line typed.
    parts = screen.split(PROMPT)[1:]
    answers = []
    k = 0
    for query in queries:
        # Move to the query's first step.
        while k < len(parts) and not parts[k].startswith(query[0] + b"\n"):
            k += 1
        counts = []
        for step in query:
            if k >= len(parts) or not parts[k].startswith(step + b"\n"):
                fail(f"search session out of step at {step!r}")
            lines = parts[k].split(b"\n")
            found = [FOUND.match(l) for l in lines]
            counts.append(next((int(m.group(1)) for m in found if m), 0))
            k += 1
        if not parts[k].startswith(b"T\n"):
            fail(f"no TITEL after {query!r}")
        titles = [int(m.group(1)) for m in (TITLE.match(l) for l in parts[k].split(b"\n")) if m]
        answers.append((counts, titles))
        k += 1

    ignored = 0
    for query, (counts, titles) in zip(queries, answers):
        p = run("query", *query, check=False)
        if 0 in counts:
            ignored += 1
            if p.returncode != 1 or p.stdout or NONE.decode("cp437") not in p.stderr.decode():
                fail(f"{query!r}: the search selected nothing, query gave {p.returncode} "
                     f"{p.stdout[:80]!r} {p.stderr!r}")
            continue
        got = [int(line.split(b" ", 1)[0]) for line in p.stdout.splitlines()]
        if p.returncode != 0 or got != titles or len(got) != counts[-1]:
            fail(f"{query!r}: search {counts} {titles[:10]}, query {p.returncode} {got[:10]}")
        if f"{counts[-1]} Dokument(e)" not in p.stderr.decode():
            fail(f"{query!r}: count line {p.stderr!r}")
    print(f"{len(queries)} queries ({len(steps)} steps) equal, {ignored} of them selecting "
          f"nothing at some step; the update {'was' if interrupted else 'was not'} "
          "interrupted by Ctrl-C")
    subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
