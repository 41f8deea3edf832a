#!/usr/bin/env python3
"""Recall and precision of the word families against bench/family_judgements.txt.

    family_quality.py FAMILY_BENCH CORPUS=PROGDIR [CORPUS=PROGDIR ...]

FAMILY_BENCH is the family_bench program, each CORPUS=PROGDIR a prepared
program directory of a corpus of the judgement list (fortunes, limit).

For each judged word the relevant words are the judged forms (and their
spellings with AE, OE, UE for Ä, Ö, Ü and SS for ß, and ß for SS) that the corpus's index
has. WORT~ is judged against them. *WORT~* is judged against them together
with the compounds: every index word that holds a relevant form after a front
part of at least 3 letters or before a rest of at least 3 letters (the
compound rule of the search, applied to the hand-written forms, not to the
system's stems). A form of at most 4 letters is found inside many words that
are no compounds of it (LEG in AUSLEGUNG, ASS, the spelling of Aß, in
PASSWORD; NEU and ROSE in NEUROSE fool the rule), so for such a form the front part and the rest must be
lexical parts: index words (a front part also without its -E or -EN), joined
by the links -S-, -ES-, -N-, -EN-, -ER-, -E-, the rest not beginning with a
derivational suffix (-UNG, -HEIT, ...). The figure against every word that
holds a form, as the reference was first made, is printed beside it.
Prints recall and precision pooled over all words (micro)
and averaged per word (macro), per corpus and for both together, the figures
of today's plain word (the word alone) beside them, and the words that lose
the most.
"""
import subprocess
import sys

JUDGEMENTS = __file__.rsplit("/", 1)[0] + "/family_judgements.txt"
SPELLED = {"Ä": "AE", "Ö": "OE", "Ü": "UE", "ß": "SS"}
PART_MIN = 3
DECLENSION = ("E", "EN", "ER", "ES", "EM")
# Forms of at most this many letters are found inside many words by chance.
SHORT_FORM = 4


def spellings(form):
    """The form with Ä, Ö, Ü, ß and SS written either way."""
    out = {""}
    i = 0
    while i < len(form):
        c = form[i]
        if c == "S" and form[i + 1:i + 2] == "S":
            out = {o + "SS" for o in out} | {o + "ß" for o in out}
            i += 2
            continue
        out = {o + c for o in out} | ({o + SPELLED[c] for o in out} if c in SPELLED else set())
        i += 1
    return out


def declined(form):
    """A form marked with + (a participle) and its declension as an adjective."""
    if not form.endswith("+"):
        return [form]
    form = form[:-1]
    return [form] + [form + ending for ending in DECLENSION]


def judgements():
    table = {}
    for line in open(JUDGEMENTS, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        head, _, forms = line.partition(":")
        corpus, word = head.split()
        table.setdefault(corpus, []).append((word, [d for f in forms.split() for d in declined(f)]))
    return table


def run(bench, mode, progdir, form="", words=()):
    args = [bench, mode, progdir] + ([form] if form else [])
    out = subprocess.run(args, input="\n".join(words) + "\n", capture_output=True,
                         text=True, encoding="utf-8", check=True).stdout
    return out


def expansions(bench, progdir, form, words):
    result = {}
    for line in run(bench, "expand", progdir, form, words).splitlines():
        word, _, taken = line.partition("\t")
        result[word] = set(taken.split())
    return result


# The links between the parts of a compound.
LINKS = ("", "S", "ES", "N", "EN", "ER", "E")
# Derivational suffixes: a word in which one follows a form is a derivation
# (AUSLEG-UNG, NEU-HEIT), not a compound, even where the index has the
# suffix as a word of its own.
SUFFIXES = ("UNG", "HEIT", "KEIT", "SCHAFT", "LICH", "ISCH", "NIS", "SAM", "BAR", "LING", "CHEN",
            "LEIN", "TUM", "IG", "IN", "IST", "ER", "EL", "EI", "IEREN", "IERT", "ABEL", "ANZ",
            "ENZ", "AT", "ION", "ITÄT", "ISMUS")


class Lexicon:
    """Whether a stretch of an index word is made of lexical parts.

    A part is an index word of at least PART_MIN letters, or in a front part
    also such a word without its -E or -EN (MIET of MIETE, LEHR of LEHREN);
    the parts may be joined by a link (-S-, -ES-, -N-, -EN-, -ER-, -E-).
    """

    def __init__(self, vocabulary):
        self.words = vocabulary
        self.memo = {}

    def part(self, s, stem):
        if len(s) < PART_MIN:
            return False
        return s in self.words or (stem and (s + "E" in self.words or s + "EN" in self.words))

    def parts(self, s, stem):
        # s is a sequence of parts with links between them (and, in a front
        # part, a link at its end).
        key = (s, stem)
        if key not in self.memo:
            self.memo[key] = False
            ok = False
            for end in range(PART_MIN, len(s) + 1):
                if not self.part(s[:end], stem):
                    continue
                tail = s[end:]
                for link in LINKS:
                    if not tail.startswith(link):
                        continue
                    rest = tail[len(link):]
                    if (not rest and (stem or not link)) or (rest and self.parts(rest, stem)):
                        ok = True
                        break
                if ok:
                    break
            self.memo[key] = ok
        return self.memo[key]

    def front(self, s):
        return self.parts(s, True)

    def rest(self, s):
        for link in LINKS:
            if s.startswith(link):
                r = s[len(link):]
                if r and not r.startswith(SUFFIXES) and self.parts(r, False):
                    return True
        return False


def compound_parts(vocabulary, forms, shortest=1, lexicon=None):
    """The index words that hold a form after a front part or before a rest
    of at least PART_MIN letters; with a lexicon, only where the front part
    and the rest are lexical parts (a compound, not a word that merely
    contains the letters: not PASSWORD for ASS, nor PROZESSEN for ESSEN)."""
    out = set()
    forms = [f for f in forms if len(f) >= shortest]
    for v in vocabulary:
        for f in forms:
            at = v.find(f)
            while at != -1:
                end = at + len(f)
                rest = len(v) - end
                if (at == 0 or at >= PART_MIN) and (rest == 0 or rest >= PART_MIN):
                    if (lexicon is None or len(f) > SHORT_FORM or
                            ((at == 0 or lexicon.front(v[:at])) and
                             (rest == 0 or lexicon.rest(v[end:])))):
                        out.add(v)
                        break
                at = v.find(f, at + 1)
    return out


class Score:
    def __init__(self):
        self.hit = self.relevant = self.taken = 0
        self.recalls, self.precisions = [], []

    def add(self, relevant, taken):
        hit = len(relevant & taken)
        self.hit += hit
        self.relevant += len(relevant)
        self.taken += len(taken)
        self.recalls.append(hit / len(relevant) if relevant else 1.0)
        self.precisions.append(hit / len(taken) if taken else 1.0)

    def text(self):
        micro_r = self.hit / self.relevant if self.relevant else 1.0
        micro_p = self.hit / self.taken if self.taken else 1.0
        macro_r = sum(self.recalls) / len(self.recalls)
        macro_p = sum(self.precisions) / len(self.precisions)
        return (f"recall {micro_r:.3f} precision {micro_p:.3f} (per word: recall {macro_r:.3f} "
                f"precision {macro_p:.3f})")


def main(argv):
    bench = argv[1]
    corpora = dict(a.split("=", 1) for a in argv[2:])
    table = judgements()
    totals = {k: Score() for k in ("family", "inside", "inside4", "plain", "plain_inside")}
    losses = []
    for corpus, progdir in corpora.items():
        entries = table.get(corpus, [])
        vocabulary = {l.split("\t")[0] for l in run(bench, "vocabulary", progdir).splitlines()}
        lexicon = Lexicon(vocabulary)
        words = [w for w, _ in entries]
        family = expansions(bench, progdir, "family", words)
        inside = expansions(bench, progdir, "inside", words)
        scores = {k: Score() for k in totals}
        for word, forms in entries:
            spelled = set().union(*(spellings(f) for f in forms))
            relevant = spelled & vocabulary
            relevant_inside = relevant | compound_parts(vocabulary, spelled, lexicon=lexicon)
            relevant_inside4 = relevant | compound_parts(vocabulary, spelled)
            plain = {word} & vocabulary
            for key, rel, taken in (("family", relevant, family[word]),
                                    ("inside", relevant_inside, inside[word]),
                                    ("inside4", relevant_inside4, inside[word]),
                                    ("plain", relevant, plain),
                                    ("plain_inside", relevant_inside, plain)):
                scores[key].add(rel, taken)
                totals[key].add(rel, taken)
            losses.append((len(relevant - family[word]) + len(family[word] - relevant), corpus,
                           word, sorted(relevant - family[word]), sorted(family[word] - relevant)))
        print(f"{corpus}: {len(entries)} words, {len(vocabulary)} index words")
        print(f"  WORT~    {scores['family'].text()}")
        print(f"  *WORT~*  {scores['inside'].text()}")
        print(f"  *WORT~*, every word holding a form:  {scores['inside4'].text()}")
        print(f"  the word alone, against WORT~'s forms: {scores['plain'].text()}")
        print(f"  the word alone, against *WORT~*'s:     {scores['plain_inside'].text()}")
    print("both corpora:")
    print(f"  WORT~    {totals['family'].text()}")
    print(f"  *WORT~*  {totals['inside'].text()}")
    print(f"  *WORT~*, every word holding a form:  {totals['inside4'].text()}")
    print(f"  the word alone, against WORT~'s forms: {totals['plain'].text()}")
    print("the words that lose the most in WORT~ (missed | taken wrongly):")
    for _, corpus, word, missed, wrong in sorted(losses, reverse=True)[:int(__import__("os").environ.get("SHOW", "15"))]:
        print(f"  {corpus} {word}: {' '.join(missed)} | {' '.join(wrong)}")


if __name__ == "__main__":
    main(sys.argv)
