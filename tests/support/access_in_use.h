// ACCESS.KV0 as far as its pending list is in use: the header record and the
// entries it counts. A crash between an entry and the
// header that counts it leaves the entry past the count, where the next
// entry overwrites it; it is no part of the database.
#ifndef KV_TESTS_SUPPORT_ACCESS_IN_USE_H_
#define KV_TESTS_SUPPORT_ACCESS_IN_USE_H_

#include <algorithm>
#include <cstdint>
#include <string>

#include "db/database.h"

namespace kv::test {

inline std::string AccessInUse(const std::string& access) {
  if (access.size() < 2) return access;
  const auto* a = reinterpret_cast<const uint8_t*>(access.data());
  const size_t count = a[db::kPendingCountAt] | a[db::kPendingCountAt + 1] << 8;
  return access.substr(
      0, std::min(access.size(), db::kAccessRecordSize + count * db::kPendingEntrySize));
}

}  // namespace kv::test

#endif  // KV_TESTS_SUPPORT_ACCESS_IN_USE_H_
