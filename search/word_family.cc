#include "search/word_family.h"

#include <algorithm>
#include <array>

#include "common/stemmer_text.h"
#include "search/german_irregular.h"

namespace kv {
namespace {

constexpr char kUmlautA = '\216';  // Ä
constexpr char kUmlautO = '\231';  // Ö
constexpr char kUmlautU = '\232';  // Ü

// The endings of an adjective's declension, and none.
constexpr std::array<std::string_view, 6> kDeclension = {"", "E", "EN", "ER", "ES", "EM"};
// The letters of a strong participle that is declined (GEGEBEN), and of an
// infinitive whose present participle is (LEBEN).
constexpr size_t kParticipleMin = 6;
constexpr size_t kParticipleVerbMin = 5;
// A member of a compound of at most this many letters is found inside many
// words by chance (NEU in NEUROSE, ESS in ACCESS): it must stand between
// lexical parts.
constexpr size_t kShortMember = 4;
// The links between the parts of a compound.
constexpr std::array<std::string_view, 6> kLinks = {"S", "ES", "N", "EN", "ER", "E"};
// Derivational suffixes, with which no part of a compound begins.
constexpr std::array<std::string_view, 13> kSuffixes = {"UNG",  "HEIT", "KEIT", "SCHAFT", "LICH",
                                                        "ISCH", "NIS",  "SAM",  "BAR",    "LING",
                                                        "CHEN", "TUM",  "IG"};
// The memos are dropped when they hold this many words.
constexpr size_t kMemoLimit = 50000;
// Words of a prefix range looked at for the plain stem.
constexpr size_t kPlainStemScan = 4000;
constexpr size_t kMaxSpellings = 8;
// A word is rare beside another with this many times its documents.
constexpr unsigned kRareFactor = 20;
// The letters a member before the rest of a compound has at least.
constexpr size_t kCompoundHeadMin = 3;
// ... and a member that is no word of the index.
constexpr size_t kCompoundStemMin = 5;

bool IsVowel(char c) {
  switch (c) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
    case 'Y':
    case kUmlautA:
    case kUmlautO:
    case kUmlautU:
      return true;
    default:
      return false;
  }
}

char BaseVowel(char c) {
  switch (c) {
    case kUmlautA:
      return 'A';
    case kUmlautO:
      return 'O';
    case kUmlautU:
      return 'U';
    default:
      return c;
  }
}

// The last run of vowels of `s` as [begin, end); begin == end when none.
std::pair<size_t, size_t> LastVowelGroup(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && !IsVowel(s[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && IsVowel(s[begin - 1])) --begin;
  return {begin, end};
}

// `s` with the umlauts of its last vowel group as base vowels (itself when
// there is none).
std::string PlainLastVowel(std::string_view s) {
  std::string out(s);
  const auto [begin, end] = LastVowelGroup(s);
  for (size_t i = begin; i < end; ++i) out[i] = BaseVowel(out[i]);
  return out;
}

// `s` with its last vowel group umlauted as inflection does it: A, O, U, AU,
// AA (SAAL, SÄLE); nullopt for any other group.
std::optional<std::string> UmlautedLastVowel(std::string_view s) {
  const auto [begin, end] = LastVowelGroup(s);
  const std::string_view group = s.substr(begin, end - begin);
  std::string out(s.substr(0, begin));
  if (group == "A" || group == "AA") {
    out += kUmlautA;
  } else if (group == "O") {
    out += kUmlautO;
  } else if (group == "U") {
    out += kUmlautU;
  } else if (group == "AU") {
    out += kUmlautA;
    out += 'U';
  } else {
    return std::nullopt;
  }
  out += s.substr(end);
  return out;
}

// The endings after a stem with an umlaut that inflection gives: plurals
// (-e, -en, -er, -ern) and comparatives and superlatives.
bool UmlautEnding(std::string_view rest, std::string_view stem, std::string_view plain) {
  static constexpr std::array<std::string_view, 19> kEndings = {
      "E",    "EN",   "ER",   "ERN",  "ERE",  "EREN",  "ERER",  "ERES",  "EREM", "STE",
      "STEN", "STER", "STES", "STEM", "ESTE", "ESTEN", "ESTER", "ESTES", "ESTEM"};
  static constexpr std::array<std::string_view, 5> kAfterS = {"TE", "TEN", "TER", "TES", "TEM"};
  if (rest.empty()) {
    return plain.ends_with("EL") || plain.ends_with("ER") || plain.ends_with("EN");
  }
  if (std::find(kEndings.begin(), kEndings.end(), rest) != kEndings.end()) return true;
  // A superlative of a stem in -ss: GRÖSS-TE.
  return stem.ends_with('S') && std::find(kAfterS.begin(), kAfterS.end(), rest) != kAfterS.end();
}

// The endings of declension and comparison.
bool InflectionEnding(std::string_view rest) {
  static constexpr std::array<std::string_view, 27> kEndings = {
      "",     "E",    "EN",   "ER",   "ES",    "EM",    "N",     "S",     "ERN",
      "ERE",  "EREN", "ERER", "ERES", "EREM",  "ST",    "STE",   "STEN",  "STER",
      "STES", "STEM", "EST",  "ESTE", "ESTEN", "ESTER", "ESTES", "ESTEM", "ERS"};
  return std::find(kEndings.begin(), kEndings.end(), rest) != kEndings.end();
}

// The derivations the stemmer cuts that make words of their own
// (SICHERHEIT is not SICHER's, BEZEICHNUNG not BEZEICHNEN's,
// MÖGLICHKEIT not MÖGLICH's): the stem keeps the last of them when only a
// declension or comparison ending follows it.
size_t KeepDerivation(std::string_view word, size_t stem) {
  static constexpr std::array<std::string_view, 7> kDerivations = {"UNG",  "HEIT", "KEIT", "LICH",
                                                                   "ISCH", "IG",   "IK"};
  size_t keep = stem;
  // A declined present participle is an adjective (ARBEITENDE), the bare
  // one a form of its verb (ARBEITEND).
  for (size_t at = word.find("END", stem); at != std::string_view::npos;
       at = word.find("END", at + 1)) {
    const std::string_view ending = word.substr(at + 3);
    if (!ending.empty() && InflectionEnding(ending)) keep = std::max(keep, at + 3);
  }
  for (std::string_view d : kDerivations) {
    for (size_t at = word.find(d, stem); at != std::string_view::npos; at = word.find(d, at + 1)) {
      if (InflectionEnding(word.substr(at + d.size()))) keep = std::max(keep, at + d.size());
    }
  }
  return keep;
}

// The endings of a comparative or superlative that are no plural's.
bool ComparisonEnding(std::string_view rest) {
  return rest.size() > 2 && (rest.starts_with("ER") || rest.find("ST") != std::string_view::npos ||
                             rest.starts_with("TE"));
}

// The endings of a noun made from a verb with -er (LESER, LESERS, LESERN).
bool AgentEnding(std::string_view rest) { return rest == "ER" || rest == "ERS" || rest == "ERN"; }

// A verb stem in -t or -d, or in -m, -n after another consonant but -l, -r
// (ATM, RECHN), puts an -e- before the -t and -st of its endings (ANTWORT-ET,
// ATM-EST); a stem in -t or -d has no imperative without an ending.
bool EndsInDental(std::string_view base) { return base.ends_with('T') || base.ends_with('D'); }
bool TakesLinkingE(std::string_view base) {
  if (EndsInDental(base)) return true;
  if (base.size() < 2 || (base.back() != 'M' && base.back() != 'N')) return false;
  const char before = base[base.size() - 2];
  return !IsVowel(before) && before != 'L' && before != 'R' && before != base.back();
}

// The separable prefixes of verbs, which the participle's ge- follows
// (AUS-GE-GEBEN).
constexpr std::array<std::string_view, 24> kSeparable = {
    "AB",   "AN",   "AUF",    "AUS", "BEI",       "DAR",      "DURCH", "EIN",
    "FEST", "FORT", "HER",    "HIN", "LOS",       "MIT",      "NACH",  "UM",
    "VOR",  "WEG",  "WEITER", "ZU",  "ZUR\232CK", "ZUSAMMEN", "UNTER", "\232BER"};

// The unstressed prefixes of verbs, whose participle has no ge-.
constexpr std::array<std::string_view, 8> kInseparable = {"BE", "EMP",  "ENT", "ER",
                                                          "GE", "MISS", "VER", "ZER"};

bool Contains(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

std::optional<FamilyArgument> ParseFamilyArgument(std::string_view argument) {
  FamilyArgument a;
  const bool front = argument.starts_with('*');
  if (front) argument.remove_prefix(1);
  const bool back = argument.ends_with('*');
  if (back) argument.remove_suffix(1);
  if (!argument.ends_with(kFamilyMark)) return std::nullopt;
  argument.remove_suffix(1);
  if (argument.empty() || argument.find_first_of("*?~") != std::string_view::npos) {
    return std::nullopt;
  }
  a.word.assign(argument);
  a.form = front ? (back ? FamilyForm::kInside : FamilyForm::kEnding)
                 : (back ? FamilyForm::kBeginning : FamilyForm::kFamily);
  return a;
}

std::vector<std::string> Spellings(std::string_view folded) {
  // Each reading branches at an AE, OE, UE (not after Q) or an umlaut; the
  // first branch keeps the letters as typed, so the word itself comes first.
  std::vector<std::string> out{std::string()};
  for (size_t i = 0; i < folded.size(); ++i) {
    const char c = folded[i];
    std::string kept(1, c), other;
    if (i + 1 < folded.size() && folded[i + 1] == 'E' &&
        (c == 'A' || c == 'O' || (c == 'U' && (i == 0 || folded[i - 1] != 'Q')))) {
      kept += 'E';
      other = c == 'A' ? kUmlautA : c == 'O' ? kUmlautO : kUmlautU;
      ++i;
    } else if (BaseVowel(c) != c) {
      other = std::string(1, BaseVowel(c)) + 'E';
    }
    const size_t n = out.size();
    for (size_t k = 0; k < n; ++k) {
      if (!other.empty() && out.size() < kMaxSpellings) out.push_back(out[k] + other);
      out[k] += kept;
    }
  }
  return out;
}

void WordFamilies::Forget() {
  if (keys_.size() + stems_.size() + plain_stems_.size() < kMemoLimit) return;
  keys_.clear();
  stems_.clear();
  plain_stems_.clear();
}

const std::string& WordFamilies::Stem(std::string_view folded) {
  const std::string word(folded);
  if (auto it = stems_.find(word); it != stems_.end()) return it->second;
  // A present participle, bare or declined as an adjective (FOLGEND,
  // FOLGENDE, HANDELND): its verb's stem, when the index has the infinitive
  // and a form only a verb has (not VOLLEND beside the adjective's VOLLEN).
  for (std::string_view ending : kDeclension) {
    if (!word.ends_with("ND" + std::string(ending))) continue;
    const std::string infinitive = word.substr(0, word.size() - ending.size() - 1);
    if (infinitive.size() >= kParticipleVerbMin &&
        (infinitive.ends_with("EN") || infinitive.ends_with("ELN") ||
         infinitive.ends_with("ERN")) &&
        vocabulary_.ContainsFolded(infinitive) &&
        VerbEvidence(
            infinitive.substr(0, infinitive.size() - (infinitive.ends_with("EN") ? 2 : 1)))) {
      std::string stem = Stem(infinitive);
      return stems_.emplace(word, std::move(stem)).first->second;
    }
  }
  const size_t cut = stemmer_.StemLength(word);
  size_t kept = KeepDerivation(word, cut);
  // A verb in -ieren keeps the -ier- in all its forms (KOPIER-EN, KOPIER-T):
  // it is no ending, and KOPIE is another word.
  if (const size_t at = word.find("IER"); at != std::string::npos && at < kept && kept < at + 3) {
    kept = at + 3;
  }
  std::string stem = word.substr(0, kept);
  // A verb in -t or -et: the infinitive's stem (so VERLIERT has VERLIEREN's
  // stem, which the stemmer cuts further). A stem in -st is left (BEST,
  // GAST, LAST), except -sst, where the s belongs to the stem (FLIESST).
  if (kept == cut && stem.size() >= 4 && stem.back() == 'T' &&
      (!stem.ends_with("ST") || stem.ends_with("SST"))) {
    for (size_t drop : {1, 2}) {
      if (drop == 2 && stem[stem.size() - 2] != 'E') continue;
      if (drop == 1 && stem[stem.size() - 2] == 'T') continue;  // BETT is no form of BETEN
      const std::string base = stem.substr(0, stem.size() - drop);
      // The -t form is a verb's where the index has a form of the stem that
      // only a verb has (SAGTE beside SAGT; not LEICHT beside LEICHEN).
      std::string infinitive = VerbEvidence(base) ? Infinitive(base) : std::string();
      // The participle: GE-FRAG-T of FRAGEN, GE-BILD-ET of BILDEN.
      if (infinitive.empty() && base.starts_with("GE")) {
        infinitive = Infinitive(base.substr(2));
      }
      if (!infinitive.empty()) {
        stem = Stem(infinitive);
        break;
      }
    }
  }
  return stems_.emplace(word, std::move(stem)).first->second;
}

bool WordFamilies::IsAdjective(const std::string& plain) const {
  // The dative -em, or a superlative, which no noun or verb has. A
  // superlative with an umlaut counts beside its comparative only (KÄLTER,
  // KÄLTESTE): NÄCHSTE has no comparative NÄCHER and is no form of NACH.
  const auto has = [this](const std::string& stem, std::string_view ending) {
    return vocabulary_.ContainsFolded(stem + std::string(ending));
  };
  static constexpr std::array<std::string_view, 4> kSuperlative = {"STE", "STEN", "ESTE", "ESTEN"};
  if (has(plain, "EM")) return true;
  for (std::string_view ending : kSuperlative) {
    if (has(plain, ending)) return true;
  }
  const std::optional<std::string> umlauted = UmlautedLastVowel(plain);
  if (!umlauted || !(has(*umlauted, "ER") || has(*umlauted, "ERE"))) return false;
  for (std::string_view ending : kSuperlative) {
    if (has(*umlauted, ending)) return true;
  }
  return false;
}

std::string WordFamilies::Infinitive(const std::string& base) const {
  if (base.size() < kCompoundPartMin) return {};
  // FRAG-EN; HANDEL-N, ÄNDER-N.
  if (vocabulary_.ContainsFolded(base + "EN")) return base + "EN";
  if ((base.ends_with("EL") || base.ends_with("ER")) && vocabulary_.ContainsFolded(base + "N")) {
    return base + "N";
  }
  return {};
}

bool WordFamilies::IsVerbStem(const std::string& stem) {
  // A present or past form of a weak verb, or a strong verb's lemma.
  for (std::string_view ending : {"T", "ET", "TE", "ETE"}) {
    if (vocabulary_.ContainsFolded(stem + std::string(ending))) return true;
  }
  IrregularKey(stem);  // makes the table
  if (irregular_forms_.contains(stem)) return true;
  // A verb with a separable prefix (AN-GEB of ANGEBEN).
  for (std::string_view prefix : kSeparable) {
    if (stem.size() >= prefix.size() + kCompoundPartMin && stem.starts_with(prefix) &&
        IsVerbStem(stem.substr(prefix.size()))) {
      return true;
    }
  }
  return false;
}

bool WordFamilies::VerbEvidence(const std::string& base) {
  // A preterite (SAG-TE, ANTWORT-ETE), a second person (SAG-ST) or a
  // participle (GE-SAG-T, AB-GE-BILD-ET). A preterite in -te whose -t word
  // is an adjective is that adjective's declension (LEICHTE), and a second
  // person in -st beside an adjective its superlative.
  const auto has = [this, &base](std::string_view ending) {
    return vocabulary_.ContainsFolded(base + std::string(ending));
  };
  const bool linking_e = TakesLinkingE(base);
  const std::string_view t = linking_e ? "ET" : "T";
  const std::string participle_end(t);
  if (vocabulary_.ContainsFolded("GE" + base + participle_end)) return true;
  // A verb with a prefix is conjugated as the verb after it (EIN-BIND,
  // AB-GE-BILD-ET, ER-HALT). One with an unstressed prefix, and one in
  // -ieren, has its participle without ge-, in the -t form (BE-STIMM-T,
  // GE-HÖR-T, KOPIER-T).
  if (base.ends_with("IER") && has(participle_end)) return true;
  for (std::string_view prefix : kSeparable) {
    if (base.size() < prefix.size() + kCompoundPartMin || !base.starts_with(prefix)) continue;
    const std::string verb = base.substr(prefix.size());
    if (vocabulary_.ContainsFolded(std::string(prefix) + "GE" + verb + participle_end) ||
        VerbEvidence(verb)) {
      return true;
    }
  }
  for (std::string_view prefix : kInseparable) {
    if (base.size() >= prefix.size() + kCompoundPartMin && base.starts_with(prefix) &&
        (has(participle_end) || VerbEvidence(base.substr(prefix.size())))) {
      return true;
    }
  }
  IrregularKey(base);                                // makes the table
  if (irregular_forms_.contains(base)) return true;  // a strong verb
  if (linking_e) {
    if (has("ETE") || has("ETEN")) return true;
  } else if ((has("TE") || has("TEN")) && !IsAdjective(base + "T")) {
    return true;
  }
  const bool sibilant = base.ends_with('S') || base.ends_with('Z') || base.ends_with('X');
  return !sibilant && (has(linking_e ? "EST" : "ST")) && !IsAdjective(base);
}

std::string WordFamilies::VerbOnlyBase(std::string_view folded) {
  const std::string word(folded);
  // A weak participle, bare or declined: GE-SAG-T, GE-ANTWORT-ET-E.
  if (word.starts_with("GE")) {
    for (std::string_view ending : kDeclension) {
      if (word.size() < 2 + ending.size() || !word.ends_with(ending)) continue;
      const std::string_view core =
          std::string_view(word).substr(2, word.size() - 2 - ending.size());
      for (std::string_view t : {"T", "ET"}) {
        if (!core.ends_with(t)) continue;
        const std::string base(core.substr(0, core.size() - t.size()));
        if ((t == "ET" || !TakesLinkingE(base)) && !Infinitive(base).empty()) return base;
      }
    }
  }
  // The participle of a verb with a separable prefix (ABGEBILDET).
  if (const std::string verb = SeparableInfinitive(word); !verb.empty()) {
    return verb.substr(0, verb.size() - (verb.ends_with("EN") ? 2 : 1));
  }
  // A strong verb's form, also its participle declined (GEWONNENE).
  for (std::string_view ending : kDeclension) {
    if (!word.ends_with(ending)) continue;
    const std::string form = word.substr(0, word.size() - ending.size());
    if (const std::string* key = IrregularKey(form);
        key && !irregular_comparison_.contains(form) &&
        (ending.empty() || form.size() >= kParticipleMin)) {
      return *key;
    }
  }
  // The finite forms and the present participle.
  static constexpr std::array<std::string_view, 8> kFinite = {"T",    "ST",  "TE", "TEN",
                                                              "TEST", "TET", "ET", "EST"};
  static constexpr std::array<std::string_view, 6> kFiniteE = {"ET",   "EST",   "ETE",
                                                               "ETEN", "ETEST", "ETET"};
  const auto verb = [this](const std::string& base) {
    return base.size() >= kCompoundPartMin && !Infinitive(base).empty() && VerbEvidence(base);
  };
  for (size_t n = 1; n <= 5 && n < word.size(); ++n) {
    const std::string base = word.substr(0, word.size() - n);
    const std::string_view ending = std::string_view(word).substr(word.size() - n);
    const bool linking_e = TakesLinkingE(base);
    const bool finite = linking_e
                            ? std::find(kFiniteE.begin(), kFiniteE.end(), ending) != kFiniteE.end()
                            : std::find(kFinite.begin(), kFinite.end(), ending) != kFinite.end();
    // The -e of the first person after -el, -er (OPFER-E): no noun in -el,
    // -er has it.
    const bool first = ending == "E" && (base.ends_with("EL") || base.ends_with("ER"));
    if ((finite || first) && verb(base)) return base;
  }
  for (std::string_view ending : kDeclension) {
    if (!word.ends_with("ND" + std::string(ending))) continue;
    const std::string before = word.substr(0, word.size() - ending.size() - 2);
    if (before.ends_with('E') && verb(before.substr(0, before.size() - 1))) {
      return before.substr(0, before.size() - 1);
    }
    if ((before.ends_with("EL") || before.ends_with("ER")) && verb(before)) return before;
  }
  return {};
}

bool WordFamilies::NoVerbForm(const std::string& folded, const std::string& key) {
  if (!folded.starts_with(key)) return false;
  const std::string_view rest = std::string_view(folded).substr(key.size());
  if (rest == "S" || rest == "ES") return true;
  // A noun in -er, whose -er the stemmer takes, with its genitive (OPFERS).
  if (rest == "ER") return vocabulary_.ContainsFolded(folded + "S");
  if (!rest.empty()) return false;
  return EndsInDental(key) || vocabulary_.ContainsFolded(key + "ES") ||
         vocabulary_.ContainsFolded(key + "S") || IsAdjective(key);
}

WordFamilies::WordReading WordFamilies::ReadingOf(const std::string& folded) {
  WordReading r;
  if (IrregularKey(folded)) return r;  // STAND, the noun, and the verb's
  r.base = VerbOnlyBase(folded);
  if (!r.base.empty()) {
    r.reading = Reading::kVerb;
  } else if (NoVerbForm(folded, FamilyKey(folded))) {
    r.reading = Reading::kNoVerb;
  }
  return r;
}

bool WordFamilies::FitsReading(std::string_view folded, const WordReading& typed) {
  switch (typed.reading) {
    case Reading::kEither:
      return true;
    case Reading::kNoVerb:
      return VerbOnlyBase(folded).empty();
    case Reading::kVerb: {
      const std::string& base = typed.base;
      if (!folded.starts_with(base)) return true;
      const std::string_view rest = folded.substr(base.size());
      // The bare stem may be the imperative (SAG, SPIEL), unless it ends
      // in -t or -d (ANTWORTE, not ANTWORT).
      return !(rest == "S" || rest == "ES" || (rest.empty() && EndsInDental(base)));
    }
  }
  return true;
}

bool WordFamilies::PlainStemInIndex(const std::string& base) {
  if (auto it = plain_stems_.find(base); it != plain_stems_.end()) return it->second;
  const std::span<const uint32_t> range = vocabulary_.FoldedRange(base);
  bool found = false;
  for (size_t i = 0; i < range.size() && i < kPlainStemScan && !found; ++i) {
    found = Stem(vocabulary_.Folded(range[i])) == base;
  }
  return plain_stems_.emplace(base, found).first->second;
}

const std::string* WordFamilies::IrregularKey(const std::string& folded) {
  if (!irregular_made_) {
    irregular_made_ = true;
    for (const IrregularLemma& l : IrregularLemmas()) {
      const std::string key = Stem(FoldSharpS(StemmerWordToKey(l.lemma)));
      // Every infinitive ends in -n; the other lemmas are adjectives.
      const bool verb = l.lemma.ends_with('n');
      std::string_view forms = l.forms;
      while (!forms.empty()) {
        const size_t blank = std::min(forms.find(' '), forms.size());
        const std::string form = FoldSharpS(StemmerWordToKey(forms.substr(0, blank)));
        forms.remove_prefix(std::min(blank + 1, forms.size()));
        if (form.empty() || !irregular_.emplace(form, key).second) continue;
        irregular_forms_[key].push_back(form);
        if (!verb) irregular_comparison_.insert(form);
      }
    }
  }
  const auto it = irregular_.find(folded);
  return it == irregular_.end() ? nullptr : &it->second;
}

std::string WordFamilies::SeparableInfinitive(const std::string& folded) {
  for (std::string_view prefix : kSeparable) {
    const size_t at = prefix.size() + 2;
    if (folded.size() < at + kCompoundPartMin || !folded.starts_with(prefix) ||
        folded.compare(prefix.size(), 2, "GE") != 0) {
      continue;
    }
    const std::string front(prefix);
    for (std::string_view ending : kDeclension) {
      if (!folded.ends_with(ending) || folded.size() < at + kCompoundPartMin + ending.size()) {
        continue;
      }
      const std::string participle = folded.substr(at, folded.size() - at - ending.size());
      // A strong participle (AUS-GE-GEBEN, EIN-GE-BUNDEN; not AN-GE-NEHMEN,
      // whose verb has GENOMMEN), a weak one (EIN-GE-RICHT-ET).
      if (const std::string* key = IrregularKey("GE" + participle)) {
        if (std::string verb = Infinitive(front + *key); !verb.empty()) return verb;
      }
      for (std::string_view t : {"T", "ET"}) {
        if (!participle.ends_with(t)) continue;
        if (std::string verb =
                Infinitive(front + participle.substr(0, participle.size() - t.size()));
            !verb.empty()) {
          return verb;
        }
      }
    }
  }
  return {};
}

const std::string& WordFamilies::FamilyKey(std::string_view folded) {
  const std::string word(folded);
  if (auto it = keys_.find(word); it != keys_.end()) return it->second;
  Forget();
  if (const std::string* key = IrregularKey(word)) return keys_.emplace(word, *key).first->second;
  if (const std::string verb = SeparableInfinitive(word); !verb.empty()) {
    std::string key = FamilyKey(verb);
    return keys_.emplace(word, std::move(key)).first->second;
  }
  // A strong verb's past participle declined as an adjective (GEGANGENE,
  // VERLORENEN, GEBRACHTER).
  for (std::string_view ending : kDeclension) {
    if (ending.empty() || !word.ends_with(ending)) continue;
    const std::string participle = word.substr(0, word.size() - ending.size());
    if (participle.size() < kParticipleMin ||
        !(participle.ends_with("EN") || participle.ends_with('T'))) {
      continue;
    }
    if (const std::string* key = IrregularKey(participle)) {
      return keys_.emplace(word, *key).first->second;
    }
  }
  // The genitive of an infinitive used as a noun (des Denkens, DENKENS) is
  // a form of that noun, not of the verb: no verb has a form in -ns.
  if (word.ends_with("NS") && word.size() > kParticipleVerbMin) {
    const std::string infinitive = word.substr(0, word.size() - 1);
    const size_t base = infinitive.ends_with("EN") ? 2 : 1;
    const std::string verb = infinitive.substr(0, infinitive.size() - base);
    if (Infinitive(verb) == infinitive && IsVerbStem(verb)) {
      return keys_.emplace(word, word).first->second;
    }
  }
  const std::string stem = Stem(word);
  std::string key = stem;
  // A verb form that took its infinitive's stem is that verb's.
  if (!word.starts_with(stem)) return keys_.emplace(word, std::move(key)).first->second;
  const std::string plain = PlainLastVowel(stem);
  const std::string_view rest = std::string_view(word).substr(stem.size());
  const bool comparison_or_plural = rest == "ER" || rest == "ERN";
  bool alternates = false;
  bool agent = AgentEnding(rest) && !IsAdjective(plain) && IsVerbStem(stem);
  if (plain != stem && !agent) {
    alternates = UmlautEnding(rest, stem, plain);
    // A comparison needs an adjective (STARK: STARKEM, STÄRKSTE).
    if (alternates && ComparisonEnding(rest) && !IsAdjective(plain)) alternates = false;
    // A noun's plural in -er: not where the index has the plain stem with
    // the same ending (BURGER beside BÜRGER).
    if (alternates && comparison_or_plural && !IsAdjective(plain) &&
        vocabulary_.ContainsFolded(plain + std::string(rest))) {
      alternates = false;
    }
    // The umlauted stem as a word of its own: unless it is rare beside the
    // plain word (a stray GRÖß beside GROß).
    if (alternates && !rest.empty() && vocabulary_.ContainsFolded(stem) &&
        vocabulary_.FoldedCount(stem) * kRareFactor >= vocabulary_.FoldedCount(plain)) {
      alternates = false;
    }
    // The endings -e and -en of an umlauted stem beside the plain stem's,
    // where the plain stem is an adjective or a verb, whose forms keep the
    // vowel (not a noun's dative, TRAUME beside TRÄUME).
    if (alternates && (rest == "E" || rest == "EN") &&
        vocabulary_.ContainsFolded(plain + std::string(rest)) &&
        (IsAdjective(plain) || VerbEvidence(plain))) {
      alternates = false;
    }
    alternates = alternates && PlainStemInIndex(plain);
  }
  if (alternates) {
    key = plain;
  } else if (agent) {
    // LESER, FEHLER, GRÜNDER: a noun of its own, not the verb's form.
    key = stem + "ER";
  }
  return keys_.emplace(word, std::move(key)).first->second;
}

bool WordFamilies::IsMember(std::string_view folded, const std::vector<std::string>& keys,
                            const WordReading& typed) {
  return Contains(keys, FamilyKey(folded)) && FitsReading(folded, typed);
}

bool WordFamilies::FrontPart(std::string_view front) const {
  // An index word, also with a link (BETRIEB-S) or without the -E, -EN of
  // its word (MIET of MIETE, LEHR of LEHREN).
  if (front.size() < kCompoundPartMin) return false;
  const std::string part(front);
  if (vocabulary_.ContainsFolded(part) || vocabulary_.ContainsFolded(part + "E") ||
      vocabulary_.ContainsFolded(part + "EN")) {
    return true;
  }
  for (std::string_view link : kLinks) {
    if (front.size() >= link.size() + kCompoundPartMin && front.ends_with(link) &&
        vocabulary_.ContainsFolded(front.substr(0, front.size() - link.size()))) {
      return true;
    }
  }
  return false;
}

bool WordFamilies::RestPart(std::string_view rest) const {
  // An index word, also after a link (VERTRAG-S-STRAFE), that does not
  // begin with a derivational suffix (AUSLEG-UNG is no compound).
  const auto word = [this](std::string_view r) {
    if (r.size() < kCompoundPartMin) return false;
    for (std::string_view suffix : kSuffixes) {
      if (r.starts_with(suffix)) return false;
    }
    return vocabulary_.ContainsFolded(r);
  };
  if (word(rest)) return true;
  for (std::string_view link : kLinks) {
    if (rest.starts_with(link) && word(rest.substr(link.size()))) return true;
  }
  return false;
}

bool WordFamilies::MemberBeforeRest(std::string_view f, size_t from, size_t min_member,
                                    const std::vector<std::string>& keys,
                                    const WordReading& typed) {
  // The member before the rest is a word of the index or a stem of at least
  // 5 letters (SPRACH-KURS); a short one stands between lexical parts (BAU
  // before ART, not ESS in MESSGERÄT).
  for (size_t end = from + std::max(min_member, kCompoundHeadMin);
       end + kCompoundPartMin <= f.size(); ++end) {
    const std::string_view head = f.substr(from, end - from);
    if ((head.size() >= kCompoundStemMin || vocabulary_.ContainsFolded(head)) &&
        (head.size() > kShortMember ||
         (RestPart(f.substr(end)) && (from == 0 || FrontPart(f.substr(0, from))))) &&
        IsMember(head, keys, typed)) {
      return true;
    }
  }
  return false;
}

std::vector<uint32_t> WordFamilies::Expand(const FamilyArgument& argument) {
  // The family keys of the word's spellings, and the folded prefixes with
  // which the members begin: the key, and the key with the umlaut the
  // inflection may give it.
  std::vector<std::string> keys, prefixes;
  const std::vector<std::string> spellings = Spellings(FoldSharpS(argument.word));
  for (const std::string& spelling : spellings) {
    const std::string key = FamilyKey(spelling);
    if (key.empty() || Contains(keys, key)) continue;
    keys.push_back(key);
    if (!Contains(prefixes, key)) prefixes.push_back(key);
    if (PlainLastVowel(key) == key) {
      if (std::optional<std::string> umlauted = UmlautedLastVowel(key)) {
        if (!Contains(prefixes, *umlauted)) prefixes.push_back(*umlauted);
      }
    }
    // The weak past participle: GE-SAG-T.
    if (!Contains(prefixes, "GE" + key)) prefixes.push_back("GE" + key);
    // The participle of a verb with a separable prefix: AUS-GE-G(EBEN),
    // EIN-GE-B(UNDEN); the verb after the prefix keeps its first letter.
    for (std::string_view prefix : kSeparable) {
      if (key.size() >= prefix.size() + kCompoundPartMin && key.starts_with(prefix)) {
        const std::string participle = std::string(prefix) + "GE" + key[prefix.size()];
        if (!Contains(prefixes, participle)) prefixes.push_back(participle);
      }
    }
    // The stem of a verb in -eln, -ern keeps the n its forms lack (HANDELN:
    // HANDELT).
    if ((key.ends_with("ELN") || key.ends_with("ERN")) &&
        !Contains(prefixes, key.substr(0, key.size() - 1))) {
      prefixes.push_back(key.substr(0, key.size() - 1));
    }
    if (const auto it = irregular_forms_.find(key); it != irregular_forms_.end()) {
      for (const std::string& form : it->second) {
        if (!Contains(prefixes, form)) prefixes.push_back(form);
      }
    }
  }
  const WordReading typed = ReadingOf(spellings.front());
  size_t shortest = SIZE_MAX;
  for (const std::string& p : prefixes) shortest = std::min(shortest, p.size());

  std::vector<bool> taken(vocabulary_.size(), false);
  const bool before_rest =
      argument.form == FamilyForm::kBeginning || argument.form == FamilyForm::kInside;
  const bool after_front =
      argument.form == FamilyForm::kEnding || argument.form == FamilyForm::kInside;
  for (const std::string& p : prefixes) {
    for (uint32_t w : vocabulary_.FoldedRange(p)) {
      const std::string_view f = vocabulary_.Folded(w);
      if (IsMember(f, keys, typed) ||
          (before_rest && MemberBeforeRest(f, 0, shortest, keys, typed))) {
        taken[w] = true;
      }
    }
  }
  if (after_front) {
    for (uint32_t w = 0; w < vocabulary_.size(); ++w) {
      if (taken[w]) continue;
      const std::string_view f = vocabulary_.Folded(w);
      for (const std::string& p : prefixes) {
        for (size_t at = f.find(p, kCompoundPartMin); at != std::string_view::npos && !taken[w];
             at = f.find(p, at + 1)) {
          // A short member at the end follows a lexical front part (not
          // ESS in ACCESS).
          taken[w] = ((f.size() - at > kShortMember || FrontPart(f.substr(0, at))) &&
                      IsMember(f.substr(at), keys, typed)) ||
                     (argument.form == FamilyForm::kInside &&
                      MemberBeforeRest(f, at, shortest, keys, typed));
        }
        if (taken[w]) break;
      }
    }
  }
  std::vector<uint32_t> words;
  for (uint32_t w = 0; w < taken.size(); ++w) {
    if (taken[w]) words.push_back(w);
  }
  return words;
}

}  // namespace kv
