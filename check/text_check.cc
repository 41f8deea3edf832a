// Index and texts agree: the words of every document's text, read as the
// update reads them (the tables of KVSYS.COM, the stop words of the data
// disk), are the keys whose postings name the document, allowing for stop
// words changed since the text was indexed.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "check/checker.h"
#include "common/command.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/stop_words.h"
#include "db/tokenizer.h"
#include "platform/text_file.h"

namespace kv::check {

namespace {

// The words the update indexes with the stop words of `stop_words`: 2
// characters or more; up to 10 characters only when they are not stop words.
bool Indexed(std::span<const uint8_t> word, const StopWordTable& stop_words) {
  if (word.size() < 2) return false;
  if (word.size() > kStopWordChars) return true;
  StopWord padded;
  padded.fill(kCharBlank);
  std::copy(word.begin(), word.end(), padded.begin());
  return !stop_words.Contains(padded);
}

// The mapped characters a stop word can hold: those of word characters (the
// stop-word file is split into its words by them).
std::array<bool, 256> StopWordChars(const Configuration& config) {
  std::array<bool, 256> chars{};
  for (unsigned b = 0; b < 256; ++b) {
    if (b == kCharEnd) continue;
    const TextChar c = ThroughTables(static_cast<uint8_t>(b), config);
    if (c.cls == kClassWord) chars[c.mapped] = true;
  }
  return chars;
}

// A word that some stop-word file could hold: 2 to 10 of those characters.
bool CouldBeStopWord(std::string_view word, const std::array<bool, 256>& chars) {
  if (word.size() < 2 || word.size() > kStopWordChars) return false;
  return std::all_of(word.begin(), word.end(),
                     [&](char c) { return chars[static_cast<uint8_t>(c)]; });
}

}  // namespace

void Checker::CheckTexts() {
  Configuration config;
  {
    RecordFile file;
    if (file.OpenReadOnly(kConfigFileName, kConfigSize) != kOk ||
        file.Read(0, config.image) != kOk) {
      Fail(std::string(kConfigFileName) + " kann nicht gelesen werden");
      return;
    }
  }
  StopWordTable stop_words;
  const std::string stop_name = DriveName(disk_.drive(), "STOPWORD." + config.WorkExtension());
  if (FileExists(stop_name)) {
    TextReader probe;
    if (probe.Open(stop_name) != kOk) {
      Fail(stop_name + " kann nicht gelesen werden");
      return;
    }
    probe.Close();
    if (!stop_words.Load(stop_name, config) || ErrorFlag()) {
      Fail(stop_name + " kann nicht gelesen werden");
      return;
    }
  }
  RecordFile& doc = disk_.doc();
  const std::string& doc_name = doc.name();
  std::unordered_map<std::string, uint32_t> key_ids;
  key_ids.reserve(keys_.size());
  for (uint32_t id = 0; id < keys_.size(); ++id) key_ids.emplace(keys_[id], id);

  // With the stop words as they are now, each text gives the words its
  // postings must name. Unless they are known to be the stop words every
  // text was indexed with, a text may have been indexed under other ones:
  // its postings then may also name words that are stop words now, and may
  // leave out words that were stop words then, at most as many as a
  // stop-word file holds. A posting of a word the text does not hold, and a
  // missing word that no stop-word file can hold, are wrong under any.
  const bool as_indexed = options_.stop_words_as_indexed;
  const std::array<bool, 256> stop_chars = StopWordChars(config);
  Tokenizer tokenizer(doc, config);
  std::vector<std::string> words;
  // The keys of the text's words, each with whether today's stop words
  // index it.
  std::vector<std::pair<uint32_t, bool>> found;
  std::vector<std::string> missing;
  std::vector<std::string> maybe_stop_words;
  for (uint32_t d = db::kFirstDataRecord; d < doc_.size(); ++d) {
    if (!head_[d] || !sound_[d]) continue;
    words.clear();
    tokenizer.Extract(static_cast<uint16_t>(d), [&](std::span<const uint8_t> word) {
      if (word.size() >= 2) {
        words.emplace_back(reinterpret_cast<const char*>(word.data()), word.size());
      }
    });
    if (ErrorFlag()) {
      Fail(doc_name + " Satz " + std::to_string(d) + ": Text kann nicht gelesen werden");
      return;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    found.clear();
    missing.clear();
    maybe_stop_words.clear();
    for (const std::string& w : words) {
      const bool indexed_now =
          Indexed(std::span(reinterpret_cast<const uint8_t*>(w.data()), w.size()), stop_words);
      const auto it = key_ids.find(w);
      if (it != key_ids.end()) {
        found.emplace_back(it->second, indexed_now);
      } else if (indexed_now) {
        missing.push_back(w);
      }
    }
    std::sort(found.begin(), found.end());
    const std::vector<uint32_t>& indexed = words_of_[d];
    size_t i = 0;
    size_t j = 0;
    while (i < found.size() || j < indexed.size()) {
      if (j == indexed.size() || (i < found.size() && found[i].first < indexed[j])) {
        if (found[i].second) missing.push_back(keys_[found[i].first]);
        ++i;
      } else if (i == found.size() || indexed[j] < found[i].first) {
        const uint32_t id = indexed[j++];
        Report(db::DiskFile::kIndex, key_record_[id],
               "Eintrag " + Quoted(keys_[id]) + " nennt Dokument " + std::to_string(d) +
                   ", dessen Text das Wort nicht enth\204lt");
      } else {
        // A posting of a word that is a stop word now: the text was indexed
        // before it became one.
        if (as_indexed && !found[i].second) {
          Report(db::DiskFile::kIndex, key_record_[indexed[j]],
                 "Eintrag " + Quoted(keys_[indexed[j]]) + " nennt Dokument " + std::to_string(d) +
                     ", aber das Wort ist ein Leerwort");
        }
        ++i;
        ++j;
      }
    }
    if (!as_indexed) {
      std::vector<std::string> certain;
      for (std::string& w : missing) {
        (CouldBeStopWord(w, stop_chars) ? maybe_stop_words : certain).push_back(std::move(w));
      }
      if (maybe_stop_words.size() > kMaxStopWords) {
        certain.insert(certain.end(), maybe_stop_words.begin(), maybe_stop_words.end());
      }
      missing = std::move(certain);
    }
    std::sort(missing.begin(), missing.end());
    for (const std::string& w : missing) {
      Report(db::DiskFile::kDoc, d, "Wort " + Quoted(w) + " des Textes fehlt im Index");
    }
  }
}

}  // namespace kv::check
