/*
 * Loads a word file into a fixed table and looks words up in it. Load() fills the entries from 1
 * in file order and then sorts them, and Contains() halves that sorted range, so both rest on the
 * one order of CompareStopWords(). Read() is Load() with a callback that writes each dropped word,
 * followed by the closing messages.
 */
#include "db/stop_words.h"

#include "common/config.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "common/screen.h"
#include "db/text_reader.h"

namespace kv {

namespace {

constexpr std::string_view kTooLong = "Leerwort zu lang, ignoriert";
constexpr std::string_view kTooMany = "Zu viele Leerw\224rter, dieses ignoriert";
constexpr std::string_view kSearchable = "Leerw\224rter k\224nnen nicht gesucht werden";
constexpr std::string_view kNoneDefined = "Keine Leerw\224rter definiert";
constexpr std::string_view kAllSearchable =
    "Alle W\224rter in den Dokumenten k\224nnen gesucht werden";

}  // namespace

// The first differing byte decides. The blank padding takes part, so DE sorts before DER: at the
// third byte 0x20 is below 0x52.
int CompareStopWords(std::span<const uint8_t, kStopWordChars> a,
                     std::span<const uint8_t, kStopWordChars> b) {
  for (size_t i = 0; i < kStopWordChars; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void StopWordTable::Read(std::string_view name) {
  const bool read = Load(name, Config(), [](const StopWord& word, bool too_long, bool too_many) {
    if (too_long) Write(kTooLong);
    if (too_many) Write(kTooMany);
    Write(std::string_view(reinterpret_cast<const char*>(word.data()), word.size()));
    WriteLine("-");
  });
  // A missing file is not a failure: Load() returns true with no entries, and the two lines for an
  // empty table follow.
  if (!read) return;
  if (count_ > 0) {
    WriteLine(kSearchable);
  } else {
    WriteLine(kNoneDefined);
    WriteLine(kAllSearchable);
  }
}

bool StopWordTable::Load(std::string_view name, const Configuration& config,
                         const Dropped& dropped) {
  count_ = 0;
  if (FileExists(name)) {
    TextCharReader reader;
    if (!reader.Open(name, config)) return false;
    TextChar c;
    do {
      c = reader.Next();
      if (c.cls != kClassWord) continue;
      ++count_;
      // Dropping a word takes count_ back to 127, so the next one reaches 128 again and is dropped
      // too. That slot exists because entries_ has 129 elements, with element 0 unused.
      const bool too_many = count_ == kMaxStopWords + 1;
      StopWord& word = entries_[count_];
      word.fill(kCharBlank);
      size_t stored = 0;
      bool too_long = false;
      do {
        if (stored < kStopWordChars) {
          word[stored++] = c.mapped;
        } else {
          too_long = true;
        }
        c = reader.Next();
      } while (c.cls == kClassWord);
      if (too_long || too_many) {
        if (dropped) dropped(word, too_long, too_many);
        --count_;
      }
    } while (!ErrorFlag() && c.translated != kCharEnd);
    if (count_ > 0) Sort();
    reader.Close();
  }
  return true;
}

// Repeated exchange passes until one makes no exchange.
void StopWordTable::Sort() {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 1; i < count_; ++i) {
      // Equal entries are not exchanged, so a word that stands twice in the file cannot keep the
      // passes going forever.
      if (CompareStopWords(entries_[i], entries_[i + 1]) > 0) {
        std::swap(entries_[i], entries_[i + 1]);
        exchanged = true;
      }
    }
  }
}

bool StopWordTable::Contains(std::span<const uint8_t, kStopWordChars> word) const {
  long low = 1;
  long high = static_cast<long>(count_);
  while (low <= high) {
    const long middle = (low + high) / 2;
    const int order = CompareStopWords(word, entries_[middle]);
    if (order == 0) return true;
    if (order > 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return false;
}

}  // namespace kv
