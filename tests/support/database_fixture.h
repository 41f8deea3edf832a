// Databases for the tests, built without the programs: a data disk as the
// disk preparation leaves it, documents added as the entry dialog adds them
// (a free DOC.KV0 record for the number, the text as a TERM.KV0 chain, a
// pending entry), texts as an earlier update leaves them, and readers and
// writers of the database files.
//
// All helpers work on drive A of the current program directory (a
// kv::test::TempProgramDir) and report a failed file step as a test failure.
#ifndef KV_TESTS_SUPPORT_DATABASE_FIXTURE_H_
#define KV_TESTS_SUPPORT_DATABASE_FIXTURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "tests/support/test_env.h"

namespace kv::test {

// ACCESS.KV0, DOC.KV0 (records 0..4), TERM.KV0 and DUMMY1.KV0 (records 0..4
// zero) as the preparation writes them; INV.KV0 removed.
void PrepareDataDisk(std::string_view title = "Testdatenbank");

// A new document: takes a free DOC.KV0 record for its number, writes `text`
// as a TERM.KV0 chain and appends a pending entry 'A'. Returns the number.
uint16_t AddDocument(std::string_view text);

// Writes `text` as a new chain at the end of TERM.KV0 (owner `document`),
// closed by 0x1A and 0x1A fill, advancing the ACCESS header's last TERM
// record. Returns its first record.
uint16_t WriteTermText(uint16_t document, std::string_view text);

// Writes `text` as the DOC.KV0 chain of `document` (first block in record
// `document`, further blocks taken from the free-record map), as if an
// earlier update had taken it in. The document's record must exist.
void WriteDocText(uint16_t document, std::string_view text);

// A document that an earlier update has taken in: added as a new document
// and worked off by a run of the update program (its screen output dropped,
// the run state reset afterwards, the error flag kept). INV.KV0 knows it.
uint16_t AddIndexedDocument(std::string_view text);
// A text in DOC.KV0 under a free record's number, laid out by hand: no
// update has indexed it, the number of documents stays, and the database is
// marked crafted. For a test that needs texts but no index yet.
uint16_t AddUnindexedText(std::string_view text);
// A changed document: the new text to TERM.KV0 and a pending entry 'C'.
void ChangeDocument(uint16_t document, std::string_view new_text);
// A deleted document: a pending entry 'D' without text.
void DeleteDocument(uint16_t document);

// Appends a pending entry and raises the entry count.
void AddPendingEntry(uint16_t document, uint16_t term_record, uint8_t status);

// `n` new documents with texts "dok<i> wort<i>" for i = 1..n.
std::vector<uint16_t> AddNumberedDocuments(int n);

db::AccessRecord ReadAccessHeader();
void WriteAccessHeader(const db::AccessRecord& header);
db::Block ReadDocRecord(uint32_t record);
void WriteDocRecord(uint32_t record, const db::Block& block);
// Whole bytes of the system file `name` ("A:INV.KV0"); "" when missing.
std::string SystemFileBytes(std::string_view name);
bool SystemFileExists(std::string_view name);
void WriteSystemFile(std::string_view name, std::string_view bytes);

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_DATABASE_FIXTURE_H_
