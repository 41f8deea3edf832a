// Word families (WORT~), compound parts (*WORT~, WORT~*, *WORT~*) and the
// "Meinten Sie" line, through the search program's commands on a crafted
// index. Umlauts and ß are code page 437 bytes: \216 Ä, \231 Ö, \232 Ü,
// \341 ß (typed in lower case: \204 ä, \224 ö, \201 ü).
#include "search/word_family.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "search/suggest.h"
#include "tests/search/search_fixture.h"

namespace kv::test {
namespace {

const std::string kNothing = "Kein Dokument erf\201llte alle Bedingungen. Befehl ignoriert\r\n";

std::string Found(int n) {
  return std::to_string(n) + " Dokument(e) erf\201llt(en) alle Bedingungen\r\n";
}

// The words of an index, each in its own document from 5 on, in index order
// (BuildIndex wants it; a document entry before a synonym entry).
std::vector<IndexWord> Words(std::vector<IndexWord> words) {
  uint16_t next = 5;
  for (IndexWord& w : words) {
    if (w.type == kEntryDocuments && w.documents.empty()) w.documents = {next++};
  }
  std::stable_sort(words.begin(), words.end(), [](const IndexWord& a, const IndexWord& b) {
    return std::lexicographical_compare(
        a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
  });
  return words;
}

IndexWord W(std::string key) { return Docs(std::move(key), {}); }

std::vector<IndexWord> GermanIndex() {
  return Words({
      W("VERTRAG"),
      W("VERTRAGES"),
      W("VERTR\216GE"),
      W("VERTRAUEN"),
      W("VERTRAUT"),
      W("MIETVERTRAG"),
      W("MIETVERTR\216GE"),
      W("VERTRAGSSTRAFE"),
      W("VERTRAGSENTWURF"),
      W("VERTRAGXY"),
      W("MIETVERTRAGSENTWURF"),
      W("M\232LLER"),
      W("MUELLER"),
      W("M\232LLERS"),
      W("HAUS"),
      W("HAUSES"),
      W("H\216USER"),
      W("RATHAUS"),
      W("ZUHAUSE"),
      W("HAUST\232R"),
      W("T\232R"),
      W("RAT"),
      W("FOLGEN"),
      W("FOLGT"),
      W("FOLGEND"),
      W("FOLGENDE"),
      W("GEFOLGT"),
      W("GEFOLGTEN"),
      W("DENKEN"),
      W("DENKT"),
      W("DENKENS"),
      W("GEHEN"),
      W("GEGANGEN"),
      W("GEGANGENE"),
      W("NACH"),
      W("N\216CHSTE"),
      W("KALT"),
      W("K\216LTER"),
      W("K\216LTESTE"),
      W("ESSEN"),
      W("ARBEITEN"),
      W("GEARBEITET"),
      W("ART"),
      W("BAUART"),
      W("BAUXIT"),
      W("KOPIE"),
      W("KOPIEN"),
      W("KOPIEREN"),
      W("KOPIERT"),
      W("ABEND"),
      W("ABENDESSEN"),
      W("ADRESS"),
      W("STRA\341E"),
      W("STRA\341EN"),
      W("TRASSE"),
      W("SCH\231N"),
      W("SCH\231NE"),
      W("SCHON"),
      W("STARK"),
      W("STARKE"),
      W("STARKEM"),
      W("ST\216RKER"),
      W("ST\216RKE"),
      W("DRUCKEN"),
      W("DRUCK"),
      W("GEDRUCKT"),
      W("TRAUM"),
      W("TRAUME"),
      W("TRAUMES"),
      W("TR\216UME"),
      W("TR\216UMEN"),
      W("TR\216UMT"),
      W("GETR\216UMT"),
      W("DR\232CKEN"),
      W("FLIESSEN"),
      W("FLIE\341T"),
      W("AUSGEBEN"),
      W("AUSGEGEBEN"),
      W("AUSGEGEBENE"),
      W("EINRICHTEN"),
      W("EINGERICHTET"),
      W("ANNEHMEN"),
      W("ANGENOMMEN"),
      W("ANGENEHMEN"),
      W("OPFER"),
      W("OPFERS"),
      W("OPFERN"),
      W("OPFERT"),
      W("GEOPFERT"),
      W("VOLL"),
      W("VOLLEN"),
      W("VOLLES"),
      W("VOLLEND"),
      W("ERHALTEN"),
      W("ERHALTENDEN"),
      W("KRIEG"),
      W("KRIEGES"),
      W("KRIEGEN"),
      W("KRIEGT"),
      W("GEKRIEGT"),
      W("ANTWORT"),
      W("ANTWORTEN"),
      W("ANTWORTET"),
      W("GEANTWORTET"),
      W("LEICHT"),
      W("LEICHTE"),
      W("LEICHTESTE"),
      W("LEICHEN"),
      Docs("GEB\216UDE", {140, 141}),
      Member("GEB\216UDE", "BAU"),
      Docs("BAU", {142}),
      MainWord("BAU", {"GEB\216UDE"}),
      W("BAUES"),
  });
}

class WordFamilyTest : public SearchSessionTest {
 protected:
  void SetUp() override { Index(GermanIndex()); }
  // The word list of one step (the lines before the count), or the whole
  // output when it found nothing.
  std::string Listed(std::string_view command) {
    const std::string out = Run(std::string(command) + "\n");
    const std::string prompt = PromptFor(command);
    return out.starts_with(prompt) ? out.substr(prompt.size()) : out;
  }
};

// Which words a form takes, and which it leaves: the words appear as a
// wildcard's do, in index order, each with its documents, before the count.
TEST_F(WordFamilyTest, FormsTakeTheirWords) {
  const struct {
    const char* command;
    const char* listed;
  } cases[] = {
      // The family: inflection with the plural's umlaut, not VERTRAUEN.
      {"F VERTRAG~", "   VERTRAG (1), VERTRAGES (1), VERTR\216GE (1)\r\n"},
      {"F VERTR\204GE~", "   VERTRAG (1), VERTRAGES (1), VERTR\216GE (1)\r\n"},
      // Spellings: AE OE UE for the umlauts, SS for ß, typed either way.
      {"F MUELLER~", "   MUELLER (1), M\232LLER (1), M\232LLERS (1)\r\n"},
      {"F m\201ller~", "   MUELLER (1), M\232LLER (1), M\232LLERS (1)\r\n"},
      {"F M\232LLERS~", "   MUELLER (1), M\232LLER (1), M\232LLERS (1)\r\n"},
      {"F HAUS~", "   HAUS (1), HAUSES (1), H\216USER (1)\r\n"},
      {"F STRASSE~", "   STRA\341E (1), STRA\341EN (1)\r\n"},
      // The umlaut alternates only where inflection alternates it.
      {"F SCHON~", "   SCHON (1)\r\n"},
      {"F SCH\231N~", "   SCH\231N (1), SCH\231NE (1)\r\n"},
      {"F STARK~", "   STARK (1), STARKE (1), STARKEM (1), ST\216RKER (1)\r\n"},
      {"F ST\216RKE~", "   ST\216RKE (1)\r\n"},
      {"F DRUCKEN~", "   DRUCK (1), DRUCKEN (1), GEDRUCKT (1)\r\n"},
      {"F DR\232CKEN~", "   DR\232CKEN (1)\r\n"},
      // The umlauted -e, -en stay apart from the plain stem's where that is
      // an adjective's (STARKEM) or a verb's (GEDRUCKT), not beside a noun's
      // dative (TRAUME, TRÄUME).
      {"F TR\204UME~", "   TRAUM (1), TRAUME (1), TRAUMES (1), TR\216UME (1), TR\216UMEN (1)\r\n"},
      {"F TR\204UMT~", "   GETR\216UMT (1), TR\216UMT (1)\r\n"},
      {"F FLIESSEN~", "   FLIESSEN (1), FLIE\341T (1)\r\n"},
      // Participles, bare or declined, are their verb's; the genitive of the
      // infinitive as a noun is not.
      {"F FOLGEN~",
       "   FOLGEN (1), FOLGEND (1), FOLGENDE (1), FOLGT (1), GEFOLGT (1)\r\n"
       "   GEFOLGTEN (1)\r\n"},
      {"F DENKEN~", "   DENKEN (1), DENKT (1)\r\n"},
      {"F ARBEITEN~", "   ARBEITEN (1), GEARBEITET (1)\r\n"},
      {"F GEHEN~", "   GEGANGEN (1), GEGANGENE (1), GEHEN (1)\r\n"},
      // A noun and a verb of one stem: a form only the verb has leaves out
      // the genitive, a genitive or a bare stem in -t leaves out the verb's
      // forms, a form of both takes both. The bare stem in -g may be the
      // imperative. LEICHTE is no preterite of LEICHEN: LEICHT is an
      // adjective.
      {"F KRIEGT~", "   GEKRIEGT (1), KRIEG (1), KRIEGEN (1), KRIEGT (1)\r\n"},
      {"F KRIEG~", "   KRIEG (1), KRIEGEN (1), KRIEGES (1)\r\n"},
      {"F KRIEGEN~", "   GEKRIEGT (1), KRIEG (1), KRIEGEN (1), KRIEGES (1), KRIEGT (1)\r\n"},
      {"F ANTWORT~", "   ANTWORT (1), ANTWORTEN (1)\r\n"},
      {"F ANTWORTET~", "   ANTWORTEN (1), ANTWORTET (1), GEANTWORTET (1)\r\n"},
      {"F LEICHEN~", "   LEICHEN (1)\r\n"},
      // The same for a noun in -er with its genitive; VOLLEND is no present
      // participle of VOLL, ERHALTENDEN one of ERHALTEN (a strong verb's,
      // HALTEN's, with a prefix).
      {"F OPFER~", "   OPFER (1), OPFERN (1), OPFERS (1)\r\n"},
      {"F VOLL~", "   VOLL (1), VOLLEN (1), VOLLES (1)\r\n"},
      {"F ERHALTEN~", "   ERHALTEN (1), ERHALTENDEN (1)\r\n"},
      // A separable verb's participle has the ge- after the prefix; a strong
      // one is the verb's own (ANGENOMMEN, not ANGENEHMEN).
      {"F AUSGEBEN~", "   AUSGEBEN (1), AUSGEGEBEN (1), AUSGEGEBENE (1)\r\n"},
      {"F EINRICHTEN~", "   EINGERICHTET (1), EINRICHTEN (1)\r\n"},
      {"F ANNEHMEN~", "   ANGENOMMEN (1), ANNEHMEN (1)\r\n"},
      // An umlauted superlative is a comparison beside its comparative only.
      {"F KALT~", "   KALT (1), K\216LTER (1), K\216LTESTE (1)\r\n"},
      {"F NACH~", "   NACH (1)\r\n"},
      // A verb in -ieren keeps its -ier-: KOPIE is another word.
      {"F KOPIEREN~", "   KOPIEREN (1), KOPIERT (1)\r\n"},
      {"F KOPIE~", "   KOPIE (1), KOPIEN (1)\r\n"},
      // Compound parts: a front part or a rest of at least 3 letters.
      {"F *VERTRAG~",
       "   MIETVERTRAG (1), MIETVERTR\216GE (1), VERTRAG (1), VERTRAGES (1)\r\n"
       "   VERTR\216GE (1)\r\n"},
      {"F VERTRAG~*",
       "   VERTRAG (1), VERTRAGES (1), VERTRAGSENTWURF (1), VERTRAGSSTRAFE (1)\r\n"
       "   VERTR\216GE (1)\r\n"},
      {"F *VERTRAG~*",
       "   MIETVERTRAG (1), MIETVERTRAGSENTWURF (1), MIETVERTR\216GE (1), VERTRAG (1)\r\n"
       "   VERTRAGES (1), VERTRAGSENTWURF (1), VERTRAGSSTRAFE (1), VERTR\216GE (1)\r\n"},
      {"F *HAUS~", "   HAUS (1), HAUSES (1), H\216USER (1), RATHAUS (1)\r\n"},
      // A member of up to 4 letters stands between lexical parts: not ESS in
      // ADRESS, and HAUS before TÜR. A longer one follows any front part
      // (FLI-ESSEN, STR-AßEN).
      {"F *ESSEN~", "   ABENDESSEN (1), ESSEN (1), FLIESSEN (1), STRA\341EN (1)\r\n"},
      {"F BAU~*", "   BAU (1), BAUART (1), BAUES (1)\r\n"},
      {"F HAUS~*", "   HAUS (1), HAUSES (1), HAUST\232R (1), H\216USER (1)\r\n"},
  };
  for (const auto& c : cases) {
    const std::string out = Listed(c.command);
    EXPECT_TRUE(out.starts_with(c.listed)) << c.command << "\n" << out;
  }
}

TEST_F(WordFamilyTest, CountsAndTheOtherSteps) {
  EXPECT_EQ(Listed("F HAUS~"), "   HAUS (1), HAUSES (1), H\216USER (1)\r\n" + Found(3));
  EXPECT_EQ(Listed("N HAUS~"), "   HAUS (1), HAUSES (1), H\216USER (1)\r\n" + kNothing);
  EXPECT_EQ(Listed("O *VERTRAG~"),
            "   MIETVERTRAG (1), MIETVERTR\216GE (1), VERTRAG (1), VERTRAGES (1)\r\n"
            "   VERTR\216GE (1)\r\n" +
                Found(8));
  EXPECT_EQ(Listed("U VERTRAG~"), "   VERTRAG (1), VERTRAGES (1), VERTR\216GE (1)\r\n" + Found(3));
  EXPECT_EQ(Listed("N VERTR\204GE~"),
            "   VERTRAG (1), VERTRAGES (1), VERTR\216GE (1)\r\n" + kNothing);
  // A family the index does not have, and signs that are no family form.
  EXPECT_EQ(Listed("F GIBTSNICHT~"), kNothing);
  for (const char* other : {"F ~", "F HA?S~", "F H~US~", "F **HAUS~"}) {
    EXPECT_EQ(Listed(other), kNothing) << other;
  }
  // The step keeps the argument as typed (GESCHichte shows it).
  EXPECT_NE(Run("G\n").find("VERTRAG~"), std::string::npos);
}

// Synonym search applies each member's group as the word's own search would.
TEST_F(WordFamilyTest, SynonymsOfEachMember) {
  EXPECT_EQ(Listed("F BAU~"), "   BAU (1), BAUES (1)\r\n" + Found(2));
  Run("S EIN\n");
  EXPECT_EQ(Listed("F BAU~"), "   BAU (1), GEB\216UDE (2), BAUES (1)\r\n" + Found(4));
}

TEST_F(WordFamilyTest, IndexListsTheWordsOfAForm) {
  EXPECT_EQ(Listed("I HAUS~"),
            "\r\nHAUS (1)\r\nHAUSES (1)\r\nH\216USER (1)\r\n"
            "Ende. Keine Worte mehr\r\n");
  EXPECT_EQ(Listed("I BAU~"), "\r\nBAU (1)\r\nBAU (S)\r\nBAUES (1)\r\nEnde. Keine Worte mehr\r\n");
  EXPECT_EQ(Listed("I NICHTDA~"), "\r\nEnde. Keine Worte mehr\r\n");
}

// At a terminal a word the index does not have is followed by the words the
// user may have meant: its other spelling, its family, the words within two
// letters, each group with the most documents first. Piped sessions keep
// the message alone.
TEST_F(WordFamilyTest, DidYouMean) {
  Fresh();
  Index(
      Words({Docs("STRA\341E", {5, 6}), Docs("STRA\341EN", {5, 6, 7, 8, 9}), Docs("STRASSER", {10}),
             Docs("TRASSE", {11, 12, 13}), Docs("STRASS", {14}), Docs("KARTE", {15})}));
  EXPECT_EQ(Listed("F STRASSE"), kNothing);
  console_->SetTerminal(true);
  EXPECT_EQ(Listed("F STRASSE"),
            kNothing +
                "Meinten Sie: STRA\341E (2), STRA\341EN (5), STRASS (1), STRASSER (1), "
                "TRASSE (3)?\r\n");
  EXPECT_EQ(Listed("F KARTEN"), kNothing + "Meinten Sie: KARTE (1)?\r\n");
  EXPECT_EQ(Listed("F ZZZZZZ"), kNothing);
  // A word the index has, NICHT, wildcards and families: no line.
  Run("F KARTE\n");
  EXPECT_EQ(Listed("U TRASSE"), "   TRASSE (3)\r\n" + kNothing);
  EXPECT_EQ(Listed("N KARTEN"), kNothing);
  EXPECT_EQ(Listed("F KARTEN*"), kNothing);
  EXPECT_EQ(Listed("F KARTON~"), kNothing);
}

TEST_F(WordFamilyTest, HelpPage) {
  const std::string page = Run("H ~\n");
  EXPECT_NE(page.find("Wortfamilien und Wortteile"), std::string::npos);
  EXPECT_NE(page.find("VERTRAG~*: VERTRAGSSTRAFE"), std::string::npos);
  // The help screen names the page at a terminal only.
  const std::string line = "HILFE       ~       Wortfamilien und Wortteile";
  EXPECT_EQ(Run("H\n").find(line), std::string::npos);
  console_->SetTerminal(true);
  EXPECT_NE(Run("H\n").find(line), std::string::npos);
}

TEST(FamilyArgumentTest, Forms) {
  const struct {
    const char* argument;
    bool family;
    FamilyForm form;
    const char* word;
  } cases[] = {
      {"HAUS~", true, FamilyForm::kFamily, "HAUS"},
      {"*HAUS~", true, FamilyForm::kEnding, "HAUS"},
      {"HAUS~*", true, FamilyForm::kBeginning, "HAUS"},
      {"*HAUS~*", true, FamilyForm::kInside, "HAUS"},
      {"HAUS", false, {}, ""},
      {"HAUS*", false, {}, ""},
      {"~", false, {}, ""},
      {"*~*", false, {}, ""},
      {"HA?S~", false, {}, ""},
      {"HAUS~~", false, {}, ""},
      {"HAUS*~", false, {}, ""},
      {"~HAUS", false, {}, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseFamilyArgument(c.argument);
    ASSERT_EQ(parsed.has_value(), c.family) << c.argument;
    if (parsed) {
      EXPECT_EQ(parsed->form, c.form) << c.argument;
      EXPECT_EQ(parsed->word, c.word) << c.argument;
    }
  }
}

TEST(FamilySpellingTest, UmlautsBothWays) {
  EXPECT_EQ(Spellings("MUELLER"), (std::vector<std::string>{"MUELLER", "M\232LLER"}));
  EXPECT_EQ(Spellings("M\232LLER"), (std::vector<std::string>{"M\232LLER", "MUELLER"}));
  EXPECT_EQ(Spellings("QUELLE"), (std::vector<std::string>{"QUELLE"}));
  EXPECT_EQ(Spellings("HAEUSERBLOECKE"),
            (std::vector<std::string>{"HAEUSERBLOECKE", "H\216USERBLOECKE", "HAEUSERBL\231CKE",
                                      "H\216USERBL\231CKE"}));
  // Bounded, however many places could be read either way.
  EXPECT_EQ(Spellings("AEAEAEAEAEAE").size(), 8u);
}

TEST(EditDistanceTest, BoundedByTheLimit) {
  EXPECT_EQ(EditDistance("STRASSE", "STRASSE", 2), 0u);
  EXPECT_EQ(EditDistance("KARTE", "KARTEN", 2), 1u);
  EXPECT_EQ(EditDistance("TRASSE", "STRASSE", 2), 1u);
  EXPECT_EQ(EditDistance("HAUS", "MAUSE", 2), 2u);
  EXPECT_EQ(EditDistance("HAUS", "BAUMHAUS", 2), 3u);
  EXPECT_EQ(EditDistance("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXY", 2), 0u);
}

}  // namespace
}  // namespace kv::test
