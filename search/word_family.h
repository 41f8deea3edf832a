// Word families and compound parts of German index words, for the search
// arguments WORT~ (the family), *WORT~ (also the compounds that end with a
// member), WORT~* (also those that begin with one) and *WORT~* (both).
//
// A family is every index word with the word's family key. The key is the
// stem the German stemmer gives, written with the index's own letters, with
// these corrections:
//  - ß is written SS (the stemmer does the same); a word typed with AE, OE,
//    UE for Ä, Ö, Ü, or the other way round, is looked up in both spellings;
//  - a verb form in -t or -et (FLIEßT, MACHT, ARBEITET) takes the stem of
//    the infinitive when the index has the infinitive and a form of the
//    stem that only a verb has (a preterite, a second person, a participle;
//    LEICHT is not LEICHEN's), and so does a past participle in ge-...-t
//    (GEFRAGT);
//  - the forms of the strong and irregular verbs and of the irregular
//    comparison (search/german_irregular.h) take their lemma's stem;
//  - the participle of a verb with a separable prefix has its ge- after the
//    prefix (AUS-GE-GEBEN, EIN-GE-BUNDEN, EIN-GE-RICHT-ET) and takes that
//    verb's stem when the index has the infinitive;
//  - the derivations in -ung, -heit, -keit, -lich, -isch, -ig, -ik that the
//    stemmer cuts stay in the stem (SICHERHEIT is not SICHER's), and so does
//    the -er of a noun made from a verb (LESER is not LESEN's: the index has
//    a verb form of the stem, LEST, LIEST);
//  - an umlaut in the last vowel of the stem alternates with its base vowel
//    only as German inflection alternates it: in the endings of a plural or a
//    comparative or superlative (VERTRÄGE, HÄUSER, STÄRKER, GRÖSSTE) or in a
//    plural without an ending of a stem in -el, -er, -en (ÄPFEL), and only
//    when the index also has the plain stem. The umlaut stays its own word
//    when the umlauted stem is itself an index word (SCHÖN, so SCHÖNE is not
//    SCHON's), and in the endings -e and -en when the index has the plain
//    word with the same ending and the plain stem is an adjective or a verb
//    by its forms, which keep the vowel (STARKE against STÄRKE beside
//    STARKEM, DRUCKEN against DRÜCKEN beside GEDRUCKT; but TRÄUME beside
//    TRAUME is TRAUM's).
//
// A compound part is a family member after a front part or before a rest of
// at least 3 letters. A joint -s-, -n-, -en- or -es- goes with the member
// (VERTRAGS is a member) or with the rest. A member before a rest is a word
// of the index (VERTRAG, VERTRAGS, BAU) or a stem of at least 5 letters
// (SPRACH in SPRACHKURS). A member of at most 4 letters is found inside many
// words that are no compounds of it (NEU in NEUROSE, ESS in ADRESS), so it
// stands between lexical parts: the front part is an index word (also with
// a link, or without the -E, -EN of its word: MIET of MIETE), and so is the
// rest (also after a link), which does not begin with a derivational suffix
// (AUSLEG-UNG is a derivation, no compound).
//
// A noun or adjective and a verb of one stem (KRIEG, KRIEGT; ANTWORT,
// ANTWORTET) are told apart by forms that only one of them has. A form only
// a verb has is a finite form in -t, -st, -te, -et, ..., a participle
// GE-...-T or in -end, or a strong verb's form, of a stem of which the index
// holds the infinitive and a form no noun or adjective shares (a preterite,
// a second person, a participle). A word typed in such a form leaves out
// the genitives in -s, -es and the bare stem in -t, -d, which can be no
// imperative (KRIEGT: not KRIEGES; ANTWORTET: not ANTWORT). A word typed in
// a genitive, as a bare stem in -t, -d, as a bare stem whose genitive the
// index has or an adjective's, or as a noun in -er beside its genitive
// (OPFER, OPFERS), leaves out the forms only a verb has (KRIEG: not KRIEGT;
// OPFER: not OPFERT). A word that reads either way (KRIEGE, KRIEGEN) takes
// both.
//
// Participles, bare or declined as adjectives, are forms of their verb
// (FOLGEND, FOLGENDE, GEFOLGTEN, GEGANGENE; a present participle only of a
// stem with a form only a verb has, so VOLLEND is not VOLL's); the genitive
// of an infinitive used as a noun (DENKENS) is not, and a verb in -ieren
// keeps its -ier- (KOPIEREN is not KOPIE's).
#ifndef KV_SEARCH_WORD_FAMILY_H_
#define KV_SEARCH_WORD_FAMILY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "search/german_stemmer.h"
#include "search/vocabulary.h"

namespace kv {

enum class FamilyForm : uint8_t {
  kFamily,     // WORT~
  kEnding,     // *WORT~
  kBeginning,  // WORT~*
  kInside,     // *WORT~*
};

struct FamilyArgument {
  std::string word;  // without "~" and "*"
  FamilyForm form = FamilyForm::kFamily;
};

inline constexpr char kFamilyMark = '~';
// The letters a compound's front part or rest has at least.
inline constexpr size_t kCompoundPartMin = 3;

// The family form of a search argument; nullopt when it is none (then the
// argument is a word or a wildcard pattern as ever).
std::optional<FamilyArgument> ParseFamilyArgument(std::string_view argument);

// The spellings of a word (ß already SS) with AE, OE, UE read as Ä, Ö, Ü
// and the other way round, the word itself first; at most 8.
std::vector<std::string> Spellings(std::string_view folded);

class WordFamilies {
 public:
  explicit WordFamilies(const Vocabulary& vocabulary) : vocabulary_(vocabulary) {}

  // The family key of a word (code page 437 capitals, ß written SS).
  const std::string& FamilyKey(std::string_view folded);

  // The vocabulary's words the argument takes, as word numbers in index
  // order.
  std::vector<uint32_t> Expand(const FamilyArgument& argument);

 private:
  // How a typed word reads as to verbs (see above), and the stem of its verb
  // when it reads as a verb's form.
  enum class Reading : uint8_t { kEither, kVerb, kNoVerb };
  struct WordReading {
    Reading reading = Reading::kEither;
    std::string base;
  };
  // The stem with the verb correction (memo).
  const std::string& Stem(std::string_view folded);
  // The lemma's stem of an irregular form; nullptr for any other word.
  const std::string* IrregularKey(const std::string& folded);
  // The infinitive of a verb stem (BASE-EN, BASE-N after -el, -er) when the
  // index has it, otherwise empty.
  std::string Infinitive(const std::string& base) const;
  // The infinitive of the participle of a verb with a separable prefix
  // (AUSGEBEN of AUSGEGEBEN, AUSGEGEBENE) when the index has it, otherwise
  // empty.
  std::string SeparableInfinitive(const std::string& folded);
  // True when the index has forms of the plain stem that only adjectives
  // have.
  bool IsAdjective(const std::string& plain) const;
  // True when the index has a verb form of the stem.
  bool IsVerbStem(const std::string& stem);
  // True when some word of the vocabulary has the stem `base`.
  bool PlainStemInIndex(const std::string& base);
  // True when the folded word `f` has, from `from` on, a family member of
  // `keys` followed by a rest of at least 3 letters.
  bool MemberBeforeRest(std::string_view f, size_t from, size_t min_member,
                        const std::vector<std::string>& keys, const WordReading& typed);
  WordReading ReadingOf(const std::string& folded);
  // The verb stem of a form that only a verb has (SAG of GESAGT, SAGTE),
  // otherwise empty.
  std::string VerbOnlyBase(std::string_view folded);
  // True when the index has a form of the verb stem that no noun or
  // adjective shares.
  bool VerbEvidence(const std::string& base);
  // True when the word of the key is a form no verb has.
  bool NoVerbForm(const std::string& folded, const std::string& key);
  // True when a member of the family fits the typed word's reading.
  bool FitsReading(std::string_view folded, const WordReading& typed);
  bool IsMember(std::string_view folded, const std::vector<std::string>& keys,
                const WordReading& typed);
  // True when the stretch before or after a member is a lexical part of a
  // compound.
  bool FrontPart(std::string_view front) const;
  bool RestPart(std::string_view rest) const;
  void Forget();  // keeps the memos bounded

  const Vocabulary& vocabulary_;
  GermanStemmer stemmer_;
  std::unordered_map<std::string, std::string> keys_, stems_;
  std::unordered_map<std::string, bool> plain_stems_;
  // Irregular forms (folded) and their lemmas' stems, and the forms of each
  // such stem; made at the first use.
  std::unordered_map<std::string, std::string> irregular_;
  std::unordered_map<std::string, std::vector<std::string>> irregular_forms_;
  // The irregular forms of adjectives (BESSER), not of verbs.
  std::unordered_set<std::string> irregular_comparison_;
  bool irregular_made_ = false;
};

}  // namespace kv

#endif  // KV_SEARCH_WORD_FAMILY_H_
