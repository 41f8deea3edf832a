// The free-record map's operations by their letters, as the tests and the
// fuzz target drive them from a table or from bytes: 'R' ReadDirectory, 'W'
// WriteDirectory, 'I' FreeRecord of n, 'S' TakeFreeRecord from n; any other
// letter does nothing.
#ifndef KV_TESTS_DB_FREE_MAP_LETTERS_H_
#define KV_TESTS_DB_FREE_MAP_LETTERS_H_

#include <cstdint>
#include <string_view>

#include "db/free_map.h"

namespace kv::test {

inline db::MapStatus FreeMap(char operation, RecordFile& doc, db::Block& directory, uint16_t& n,
                             uint16_t& last, uint16_t highest = db::kMapCoverage) {
  switch (operation) {
    case 'R':
      return db::ReadDirectory(doc, directory);
    case 'W':
      return db::WriteDirectory(doc, directory);
    case 'I':
      return db::FreeRecord(doc, directory, n);
    case 'S':
      return db::TakeFreeRecord(doc, directory, n, last, highest);
    default:
      return db::MapStatus::kOk;
  }
}

}  // namespace kv::test

#endif  // KV_TESTS_DB_FREE_MAP_LETTERS_H_
