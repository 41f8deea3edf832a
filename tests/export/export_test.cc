// kvexport: the host forms of texts, and the round trip of UTF-8 files
// through LESE, the index update, FINDEN, the export and LESE again, run
// with the built programs in a fresh program directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "export/host_text.h"
#include "menu/external_files.h"
#include "tests/support/test_env.h"

namespace kv::test {
namespace {

using namespace kv::exporter;

using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kBin = KV_BIN_DIR;

TEST(HostTextTest, LineEndsAndCharacters) {
  EXPECT_EQ(ToHostText("Gr\201\341e\r\nzwei\rdrei\n"),
            "Gr\xC3\xBC\xC3\x9F"
            "e\nzwei\ndrei\n");
  EXPECT_EQ(ToHostText(""), "");
}

TEST(HostTextTest, SplitsLikeLese) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitDocuments("a%%b%%", "%%"), (V{"a", "b", ""}));
  EXPECT_EQ(SplitDocuments("a%b", ""), (V{"a%b"}));
}

// Documents written into one file for LESE and read back by LESE's reader
// (the host form, SystemText, the split at the separator) are the same
// documents, whatever their texts hold: separators as lines and within
// lines, backslashes before them, ends that run into the separator, lone
// CRs, empty lines, umlauts.
TEST(HostTextTest, LeseReadsTheExportBackExactly) {
  using V = std::vector<std::string>;
  const V cases[] = {
      {"Titel\r\n%%%%%\r\nnoch Text\r\n", "zwei\r\n"},
      {"a%%%%%b", "%%%%%", "", "\\%%%%%", "\\\\", "x\\"},
      {"Rabatt 20%", "%%%", "%%%%%%", "%%%%"},
      {"Gr\201\341e\r\n\r\n\r\nvon \216nne\r\n", "\204\224\201\r\n"},
      {"eins\rzwei\r\ndrei\r", "vier\r\n"},
      {"lone\nLF\r\n", "x"},
      {"", ""},
      {"Lone CR only\r"},
  };
  for (const V& documents : cases) {
    std::string file;
    bool lf = true;
    for (size_t i = 0; i < documents.size(); ++i) {
      AppendForLese(file, documents[i], "%%%%%", i + 1 < documents.size());
      lf = lf && CrLfLineEnds(documents[i]);
    }
    const std::string host = ToExactHostText(file, lf);
    const std::string text = menu::SystemText(host).text;
    menu::ExternalReader reader(text, "%%%%%");
    V back;
    while (!reader.end_of_file()) {
      reader.StartDocument();
      std::string d;
      for (;;) {
        const uint8_t c = reader.Next();
        if (reader.end_of_document()) break;
        d.push_back(static_cast<char>(c));
      }
      back.push_back(d);
    }
    EXPECT_EQ(back, documents) << host;
  }
  // A text whose line ends are all CR LF goes out with LF line ends.
  std::string file;
  AppendForLese(file, "Zeile\r\n%%%%%\r\n", "%%%%%", false);
  EXPECT_EQ(ToExactHostText(file, true), "Zeile\n\\%%%%%\n");
}

TEST(HostTextTest, FileNamesAreSafe) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"K\204sekuchen-Rezept\r\nText", "00005-K\xC3\xA4sekuchen-Rezept.txt"},
      {"../../etc/passwd\r\n", "00005-etc_passwd.txt"},
      {"  .versteckt  \r\n", "00005-versteckt.txt"},
      {"\r\nnur Text", "00005.txt"},
      {"Brief an Oma: \"bald\"?", "00005-Brief_an_Oma_bald.txt"},
      {"x\x01y\x1bz", "00005-x_y_z.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentFileName(5, c.text, 0, ""), c.name) << c.text;
  EXPECT_EQ(DocumentFileName(42, "HDR> Titel\r\n", 3, "> "), "00042-Titel.txt");
  EXPECT_EQ(DocumentFileName(7, std::string(60, 'a'), 0, "").size(), 5 + 1 + 40 + 4u);
}

class ExportRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"kv", "kvmeny", "kvupd", "kvmain", "kvexport"}) {
      if (::access((kBin + "/" + program).c_str(), X_OK) != 0) {
        GTEST_SKIP() << program << " is not built";
      }
    }
    WriteFileBytes(dir_.Path("KV.BAT"), "KVMENY\r\nKV0\r\n");
  }
  // Runs `command` (a program of the build's bin folder and its arguments) in
  // the program directory with LC_ALL=C and `input` on stdin; its output.
  std::string Run(const std::string& command, const std::string& input, int expect = 0) {
    WriteFileBytes(dir_.Path("input"), input);
    const std::string line =
        "cd '" + dir_.path() + "' && LC_ALL=C " + kBin + "/" + command + " <input >output 2>&1";
    const int status = std::system(line.c_str());
    const std::string out = ReadFileBytes(dir_.Path("output"));
    EXPECT_EQ(WEXITSTATUS(status), expect) << command << "\n" << out;
    return out;
  }
  test::TempProgramDir dir_;
};

// UTF-8 files with LF line ends, as a Linux editor writes them, go in with
// LESE, are found by FINDEN with an umlaut word, and come out with kvexport
// as they were, up to the characters that code page 437 lacks (the euro sign
// and the German quotation marks, transliterated on the way in). Read back
// with LESE, the export gives the same documents again.
TEST_F(ExportRoundTripTest, Utf8FilesInIndexedFoundExportedAndReadBack) {
  const std::string brief =
      "Brief an Oma\nLiebe Oma, die Wei\xC3\x9Fwurst war k\xC3\xB6stlich.\n"
      "Sie kostet 5 \xE2\x82\xAC, sagt \xE2\x80\x9E"
      "Opa\xE2\x80\x9C.\n";
  const std::string brief_back =
      "Brief an Oma\nLiebe Oma, die Wei\xC3\x9Fwurst war k\xC3\xB6stlich.\n"
      "Sie kostet 5 EUR, sagt \"Opa\".\n";
  const std::string liste = "Einkaufsliste\nMilch, Br\xC3\xB6tchen, \xC3\x84pfel\n";
  const std::string zwei = "K\xC3\xA4sekuchen-Rezept\nK\xC3\xB6stlich!\n%%%%%Notiz\nnichts\n";
  WriteFileBytes(dir_.Path("A/BRIEF.TXT"), brief);
  WriteFileBytes(dir_.Path("A/LISTE.TXT"), liste);
  WriteFileBytes(dir_.Path("A/ZWEI.TXT"), zwei);

  // Prepare, read in, update (the chain comes back to the menu), search.
  const std::string out = Run(
      "kv",
      "VOR\nTest\nE\nL *.TXT\nN\nB\n\x9A\nI\nF k\224stlich\nA\n1\nJ\nN\nN\nN\nF rezept\nB\nB\n");
  EXPECT_NE(out.find("K\231STLICH (2)\r\n2 Dokument(e) erf\201llt(en)"), std::string::npos) << out;
  EXPECT_NE(out.find("REZEPT (1)\r\n1 Dokument(e) erf\201llt(en)"), std::string::npos) << out;

  // One file with separators: the documents in number order.
  EXPECT_EQ(Run("kvexport --to all.txt", ""), "kvexport: 4 Dokumente nach all.txt geschrieben\n");
  EXPECT_EQ(ReadFileBytes(dir_.Path("all.txt")), brief_back + "%%%%%" + liste + "%%%%%" + zwei);

  // An existing file stays without --force.
  WriteFileBytes(dir_.Path("keep.txt"), "mine");
  EXPECT_EQ(Run("kvexport --numbers 6-7 --to keep.txt", "", 1),
            "kvexport: keep.txt gibt es schon: nichts geschrieben (--force ersetzt sie)\n");
  EXPECT_EQ(ReadFileBytes(dir_.Path("keep.txt")), "mine");
  Run("kvexport --force --numbers 6 --to keep.txt", "");
  EXPECT_EQ(ReadFileBytes(dir_.Path("keep.txt")), liste);

  // One file per document, named by number and title.
  Run("kvexport --dir out", "");
  EXPECT_EQ(ReadFileBytes(dir_.Path("out/00005-Brief_an_Oma.txt")), brief_back);
  EXPECT_EQ(ReadFileBytes(dir_.Path("out/00006-Einkaufsliste.txt")), liste);
  EXPECT_EQ(ReadFileBytes(dir_.Path("out/00007-K\xC3\xA4sekuchen-Rezept.txt")),
            "K\xC3\xA4sekuchen-Rezept\nK\xC3\xB6stlich!\n");
  EXPECT_EQ(ReadFileBytes(dir_.Path("out/00008-Notiz.txt")), "Notiz\nnichts\n");

  // The save file that ABSPEICHERN wrote (the two documents found, with the
  // separator), converted as it is and split into its documents.
  const std::string kaese = "K\xC3\xA4sekuchen-Rezept\nK\xC3\xB6stlich!\n";
  Run("kvexport --convert 1 save.txt", "");
  EXPECT_EQ(ReadFileBytes(dir_.Path("save.txt")), brief_back + "%%%%%" + kaese);
  Run("kvexport --save 1 --dir saved", "");
  EXPECT_EQ(ReadFileBytes(dir_.Path("saved/00001-Brief_an_Oma.txt")), brief_back);
  EXPECT_EQ(ReadFileBytes(dir_.Path("saved/00002-K\xC3\xA4sekuchen-Rezept.txt")), kaese);

  // Read back: the export file as it is, on a fresh disk B, gives the same
  // documents, which export as the same file.
  ::mkdir(dir_.Path("B").c_str(), 0755);
  WriteFileBytes(dir_.Path("B/ALL.TXT"), ReadFileBytes(dir_.Path("all.txt")));
  const std::string config = ReadFileBytes(dir_.Path("KVSYS.COM"));
  std::string with_b = config;
  with_b[0x45F + 1] = 1;  // drive B may hold a database
  WriteFileBytes(dir_.Path("KVSYS.COM"), with_b);
  Run("kv", "W B\nVOR\nZweit\nE\nL B:ALL.TXT\nN\nB\nB\n");
  Run("kvexport --drive B --to back.txt", "");
  EXPECT_EQ(ReadFileBytes(dir_.Path("back.txt")), ReadFileBytes(dir_.Path("all.txt")));
}

}  // namespace
}  // namespace kv::test
