// Synonym search: the switch, and the expansion through member (type 3) and
// main-word (type 2) entries.
#include <gtest/gtest.h>

#include "tests/search/search_fixture.h"

namespace kv::test {
namespace {

const std::string kNothing = "Kein Dokument erf\201llte alle Bedingungen. Befehl ignoriert\r\n";
const std::string kNoMain = "Programmfehler. Kein Haupt-Synonym\r\n";
std::string Found(int n) {
  return std::to_string(n) + " Dokument(e) erf\201llt(en) alle Bedingungen\r\n";
}

class SynonymTest : public SearchSessionTest {};

// Group WAGEN with the members AUTO and KFZ.
std::vector<IndexWord> Cars(std::vector<uint16_t> wagen = {6}) {
  return {Docs("ALLE", {5, 6, 7, 8}),
          Docs("AUTO", {5}),
          Member("AUTO", "WAGEN"),
          Docs("KFZ", {7}),
          Member("KFZ", "WAGEN"),
          Docs("WAGEN", wagen),
          MainWord("WAGEN", {"AUTO", "KFZ"})};
}

TEST_F(SynonymTest, SwitchCommand) {
  Index(Cars());
  EXPECT_EQ(Run("S E\nS EIN\nS A\nS JA\nS\nS ---\nSYN AUS\n"),
            PromptFor("S E") + "Synonym-Suche ist nun aktiv\r\n" + PromptFor("S EIN") +
                "Synonym-Suche ist nun aktiv\r\n" + PromptFor("S A") +
                "Synonym-Suche ist ausgeschaltet\r\n" + PromptFor("S JA") + "Unbekannter Wert\r\n" +
                PromptFor("S") + "\r\n" + PromptFor("S ---") +
                "Zus\204tzliche Angabe erforderlich\r\n" + PromptFor("SYN AUS") +
                "Synonym-Suche ist ausgeschaltet\r\n");
  EXPECT_EQ(s_.record.synonyms, 0);
}

// The same searches over one leaf and over many small leaves, where the
// group's entries lie in other leaves than the searched word.
TEST_F(SynonymTest, ExpansionOnAndOff) {
  const struct {
    const char* commands;
    const char* words;  // of the last command
    int count;
  } cases[] = {
      {"F AUTO", "   AUTO (1)\r\n", 1},
      {"S EIN\nF AUTO", "   AUTO (1), WAGEN (1), KFZ (1)\r\n", 3},
      {"S EIN\nF KFZ", "   KFZ (1), WAGEN (1), AUTO (1)\r\n", 3},
      {"S EIN\nF WAGEN", "   WAGEN (1), AUTO (1), KFZ (1)\r\n", 3},
      {"S EIN\nS AUS\nF WAGEN", "   WAGEN (1)\r\n", 1},
      {"S EIN\nF ALLE\nN KFZ", "   KFZ (1), WAGEN (1), AUTO (1)\r\n", 1},
      {"F ALLE\nN KFZ", "   KFZ (1)\r\n", 3},
      {"S EIN\nF A*", "   ALLE (4), AUTO (1), WAGEN (1), KFZ (1)\r\n", 4},
      {"S EIN\nF *",
       "   ALLE (4), AUTO (1), WAGEN (1), KFZ (1), KFZ (1), WAGEN (1), AUTO (1)\r\n"
       "   WAGEN (1), AUTO (1), KFZ (1)\r\n",
       4},
  };
  for (IndexShape shape : {IndexShape{}, IndexShape{40, 2}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.commands) + " leaf " + std::to_string(shape.leaf_capacity));
      Fresh();
      Index(Cars(), shape);
      const std::string out = Run(std::string(c.commands) + "\n");
      const std::string last = std::string(c.commands)
                                   .substr(std::string(c.commands).rfind('\n') == std::string::npos
                                               ? 0
                                               : std::string(c.commands).rfind('\n') + 1);
      const std::string tail = PromptFor(last) + c.words + Found(c.count);
      ASSERT_GE(out.size(), tail.size());
      EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    }
  }
}

// The main word's document entry spans continuation blocks; its group entry
// follows them in the next leaf.
TEST_F(SynonymTest, MainWordOverContinuationBlocks) {
  std::vector<uint16_t> many;
  for (uint16_t d = 100; d < 400; ++d) many.push_back(d);
  Index(Cars(many), IndexShape{120, 3});
  EXPECT_EQ(Run("S EIN\nF AUTO\n"), PromptFor("S EIN") + "Synonym-Suche ist nun aktiv\r\n" +
                                        PromptFor("F AUTO") +
                                        "   AUTO (1), WAGEN (300), KFZ (1)\r\n" + Found(302));
}

// A main word in no document still brings in its members; a member list that
// continues over several records is walked to its end.
TEST_F(SynonymTest, GroupWithoutMainWordDocumentsAndLongMemberList) {
  SkipCurrentDatabaseCheck("synonym entries laid out one-sided");
  std::vector<std::string> members;
  for (int i = 1; i <= 30; ++i) {
    members.push_back("M" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  }
  std::vector<IndexWord> words = {MainWord("FAHRZEUG", {"LKW", "PKW"}), MainWord("GROSS", members),
                                  Docs("LKW", {9}), Member("LKW", "FAHRZEUG")};
  for (int i = 0; i < 30; ++i) words.push_back(Docs(members[i], {uint16_t(100 + i)}));
  words.push_back(Docs("PKW", {10}));
  words.push_back(Member("PKW", "FAHRZEUG"));
  Index(words, IndexShape{60, 4});
  EXPECT_EQ(Run("S EIN\nF FAHRZEUG\nF LKW\n"),
            PromptFor("S EIN") + "Synonym-Suche ist nun aktiv\r\n" + PromptFor("F FAHRZEUG") +
                "   LKW (1), PKW (1)\r\n" + Found(2) + PromptFor("F LKW") +
                "   LKW (1), PKW (1)\r\n" + Found(2));
  const std::string out = Run("F GROSS\n");
  EXPECT_NE(out.find("M01 (1), M02 (1)"), std::string::npos);
  EXPECT_NE(out.find("M30 (1)\r\n" + Found(30)), std::string::npos);
}

// A member whose main word has no group entry: the message, and the step
// goes on with what was applied. The entry after the main word's documents
// belongs to another word (BAHNHOF) and is not taken for its group.
TEST_F(SynonymTest, MissingMainWord) {
  SkipCurrentDatabaseCheck("synonym entries laid out one-sided");
  Index({Docs("BAHN", {8}), Docs("BAHNHOF", {9}), MainWord("BAHNHOF", {"GLEIS"}),
         Docs("GLEIS", {10}), Member("GLEIS", "BAHNHOF"), Member("NUR", "NIRGENDS"),
         Docs("ZUG", {5}), Member("ZUG", "BAHN"), Docs("ZUGANG", {6}), Member("ZUGANG", "XYZ"),
         Docs("ZZ", {11})});
  EXPECT_EQ(Run("S EIN\nF ZUG\nF ZUGANG\nF NUR\nF ZUGANG*\n"),
            PromptFor("S EIN") + "Synonym-Suche ist nun aktiv\r\n" + PromptFor("F ZUG") +
                "   ZUG (1), BAHN (1)" + kNoMain + "\r\n" + Found(2) + PromptFor("F ZUGANG") +
                "   ZUGANG (1)" + kNoMain + "\r\n" + Found(1) + PromptFor("F NUR") + kNoMain +
                kNothing + PromptFor("F ZUGANG*") + "   ZUGANG (1)" + kNoMain + "\r\n" + Found(1));
  EXPECT_EQ(Run("F Z*\n"), PromptFor("F Z*") + "   ZUG (1), BAHN (1)" + kNoMain +
                               "\r\n   ZUGANG (1)" + kNoMain + "\r\n   ZZ (1)\r\n" + Found(4));
}

// The type-2 entry right after the main word's documents is another word's
// group (BAHNHOF's): it is not taken for BAHN's, so GLEIS stays out.
TEST_F(SynonymTest, GroupOfTheNextWordIsNotTheMainWordsGroup) {
  SkipCurrentDatabaseCheck("synonym entries laid out one-sided");
  Index({Docs("BAHN", {8}), MainWord("BAHNHOF", {"GLEIS"}), Docs("GLEIS", {10}), Docs("ZUG", {5}),
         Member("ZUG", "BAHN")});
  EXPECT_EQ(Run("S EIN\nF ZUG\n"), PromptFor("S EIN") + "Synonym-Suche ist nun aktiv\r\n" +
                                       PromptFor("F ZUG") + "   ZUG (1), BAHN (1)" + kNoMain +
                                       "\r\n" + Found(2));
}

}  // namespace
}  // namespace kv::test
