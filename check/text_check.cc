// Index and texts agree: the words of every document's text, read as the
// update reads them (the tables of KVSYS.COM, the stop words of the data
// disk), are exactly the keys whose postings name the document.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "check/checker.h"
#include "common/error_flag.h"
#include "common/file_checks.h"
#include "db/stop_words.h"
#include "db/tokenizer.h"
#include "platform/text_file.h"

namespace kv::check {

namespace {

// The words the update indexes: 2 characters or more; up to 10 characters
// only when they are not stop words.
bool Indexed(std::span<const uint8_t> word, const StopWordTable& stop_words) {
  if (word.size() < 2) return false;
  if (word.size() > kStopWordChars) return true;
  StopWord padded;
  padded.fill(kCharBlank);
  std::copy(word.begin(), word.end(), padded.begin());
  return !stop_words.Contains(padded);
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
  const std::string stop_name = Name("STOPWORD." + config.WorkExtension());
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
  RecordFile doc;
  const std::string doc_name = Name(db::kDocFile);
  if (doc.OpenReadOnly(doc_name, db::kBlockSize) != kOk) {
    Fail(doc_name + " kann nicht ge\224ffnet werden");
    return;
  }
  std::unordered_map<std::string, uint32_t> key_ids;
  key_ids.reserve(keys_.size());
  for (uint32_t id = 0; id < keys_.size(); ++id) key_ids.emplace(keys_[id], id);

  Tokenizer tokenizer(doc, doc_name, config);
  std::vector<std::string> words;
  std::vector<uint32_t> ids;
  std::vector<std::string> missing;
  for (uint32_t d = db::kFirstDataRecord; d < doc_.size(); ++d) {
    if (!head_[d] || !sound_[d]) continue;
    words.clear();
    tokenizer.Extract(static_cast<uint16_t>(d), [&](std::span<const uint8_t> word) {
      if (Indexed(word, stop_words)) {
        words.emplace_back(reinterpret_cast<const char*>(word.data()), word.size());
      }
    });
    if (ErrorFlag()) {
      Fail(doc_name + " Satz " + std::to_string(d) + ": Text kann nicht gelesen werden");
      return;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    ids.clear();
    missing.clear();
    for (const std::string& w : words) {
      const auto it = key_ids.find(w);
      if (it == key_ids.end()) {
        missing.push_back(w);
      } else {
        ids.push_back(it->second);
      }
    }
    std::sort(ids.begin(), ids.end());
    const std::vector<uint32_t>& indexed = words_of_[d];
    size_t i = 0;
    size_t j = 0;
    while (i < ids.size() || j < indexed.size()) {
      if (j == indexed.size() || (i < ids.size() && ids[i] < indexed[j])) {
        missing.push_back(keys_[ids[i++]]);
      } else if (i == ids.size() || indexed[j] < ids[i]) {
        const uint32_t id = indexed[j++];
        Report(db::kIndexFile, key_record_[id],
               "Eintrag " + Quoted(keys_[id]) + " nennt Dokument " + std::to_string(d) +
                   ", dessen Text das Wort nicht enth\204lt");
      } else {
        ++i;
        ++j;
      }
    }
    std::sort(missing.begin(), missing.end());
    for (const std::string& w : missing) {
      Report(db::kDocFile, d, "Wort " + Quoted(w) + " des Textes fehlt im Index");
    }
  }
}

}  // namespace kv::check
