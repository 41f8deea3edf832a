// INV.KV0: block headers, the root and its copy, the tree, the leaves in file
// order with their continuation portions and postings, and the synonym
// entries.
#include <string>
#include <vector>

#include "check/checker.h"

namespace kv::check {

namespace {

std::string Number(uint32_t n) { return std::to_string(n); }

// Copies the key bytes by length, without converting them. Entry keys and the words in synonym
// payloads both pass through here, so a word can be looked up as a key in synonyms_.
std::string KeyText(std::span<const uint8_t> key) {
  return std::string(reinterpret_cast<const char*>(key.data()), key.size());
}

}  // namespace

void Checker::CheckIndex() {
  // Sized to the documents before the early returns below, because CheckTexts indexes it by
  // document number.
  words_of_.assign(doc_.size(), {});
  if (!have_index_) {
    if (documents_ > 0 && options_.agreement) {
      ReportFile(db::DiskFile::kIndex,
                 "die Datei fehlt, aber " + Number(documents_) + " Dokumente haben einen Text");
    }
    // A missing index counts as sound when no document has a text, since there is then nothing it
    // should have named.
    index_sound_ = documents_ == 0;
    return;
  }
  const uint32_t n = static_cast<uint32_t>(index_.size());
  if (n < 2) {
    ReportFile(db::DiskFile::kIndex,
               "die Datei hat " + Number(n) +
                   " S\204tze, mindestens die Wurzel und ihre Kopie geh\224ren hinein");
    return;
  }
  const IndexBlock& copy = index_[0];
  if (BlockType(copy) == kBlockUnfinished) {
    Report(db::DiskFile::kIndex, 0, "der Suchindex ist nicht fertig (Typ 4)");
    return;
  }
  // The root is the last record and record 0 holds its copy. With n = 12 the root is record 11,
  // and the leaves, continuation blocks and lower index blocks share records 1 to 10.
  const uint32_t root = n - 1;
  if (BlockOwnRecord(copy) != root) {
    Report(db::DiskFile::kIndex, 0,
           "nennt Satz " + Number(BlockOwnRecord(copy)) + " als Wurzel, der letzte Satz ist " +
               Number(root));
  }
  // The whole block is compared, own record number included, which is why the copy carries the
  // root's number and not 0.
  if (copy != index_[root]) {
    Report(db::DiskFile::kIndex, 0, "ist nicht gleich der Wurzel in Satz " + Number(root));
  }
  valid_.assign(n, false);
  for (uint32_t r = 1; r < n; ++r) {
    const IndexBlock& b = index_[r];
    if (!BlockHeaderValid(b) || BlockType(b) == kBlockUnfinished) {
      Report(db::DiskFile::kIndex, r,
             "ung\201ltiger Blockkopf: Typ " + Number(BlockType(b)) + ", Stufe " +
                 Number(BlockLevel(b)) + ", L\204nge " + Number(BlockUsedLength(b)));
      continue;
    }
    // The walk and the scan use a block's type and level only under this mark. A wrong own record
    // number is reported but leaves the mark; a root in the wrong place, or a last record that is
    // no root, loses it again.
    valid_[r] = true;
    if (BlockOwnRecord(b) != r) {
      Report(db::DiskFile::kIndex, r, "tr\204gt die Satznummer " + Number(BlockOwnRecord(b)));
    }
    if (r == root && BlockType(b) != kBlockRoot) {
      Report(db::DiskFile::kIndex, r,
             "der letzte Satz ist keine Wurzel (Typ " + Number(BlockType(b)) + ")");
      valid_[r] = false;
    } else if (r != root && BlockType(b) == kBlockRoot) {
      Report(db::DiskFile::kIndex, r, "Wurzel vor dem letzten Satz");
      valid_[r] = false;
    }
  }
  // CheckSubtree marks what the root reaches and ScanLeaves reports valid leaves and index blocks
  // left unmarked, so the walk comes first. CheckSynonyms comes last because it reads the entries
  // that ScanLeaves collects.
  reached_.assign(n, false);
  if (valid_[root]) {
    reached_[root] = true;
    CheckSubtree(root, BlockLevel(index_[root]), nullptr);
  }
  ScanLeaves();
  CheckSynonyms();
}

// The blocks under index block `record` of `level`: each child lies in the
// file, is reached once, has the next lower level (a leaf under level 1) and
// begins with the key of its index entry; the keys of a block do not descend.
void Checker::CheckSubtree(uint32_t record, unsigned level, std::vector<uint8_t>* first_key) {
  const IndexBlock& b = index_[record];
  const uint32_t n = static_cast<uint32_t>(index_.size());
  IndexEntryCursor c(b);
  std::vector<uint8_t> previous;
  bool first = true;
  while (c.Next()) {
    const IndexEntry& e = c.entry();
    const std::string entry = "Indexeintrag " + Quoted(e.key) + ": ";
    // The first key goes up to the caller, which compares it with its own entry for this block.
    // The root has no such entry and gets null.
    if (first && first_key) first_key->assign(e.key.begin(), e.key.end());
    // Two children may begin with the same key: a word's document entry that
    // fills continuation blocks, then its synonym entry in the next leaf.
    if (!first && CompareKeys(previous, e.key) > 0) {
      Report(db::DiskFile::kIndex, record, entry + "steht nicht nach " + Quoted(previous));
    }
    first = false;
    previous.assign(e.key.begin(), e.key.end());
    const uint32_t child = e.child;
    // Children lie in 1 to n - 2, since record 0 is the copy and n - 1 the root. With n = 12 an
    // entry naming 0 or 11 is refused just like one naming 40.
    if (child == 0 || child >= n - 1) {
      Report(db::DiskFile::kIndex, record,
             entry + "verweist auf Satz " + Number(child) + " au\341erhalb der Datei");
      continue;
    }
    if (reached_[child]) {
      Report(db::DiskFile::kIndex, record,
             entry + "Satz " + Number(child) + " wird zweimal erreicht");
      continue;
    }
    // Marked before the validity test, so a second reference to an invalid block is noticed too.
    // As a marked block is not entered again, blocks that point at each other cannot keep the
    // recursion going.
    reached_[child] = true;
    if (!valid_[child]) continue;  // its header is reported
    const IndexBlock& cb = index_[child];
    std::vector<uint8_t> child_first;
    if (level == 1) {
      if (BlockType(cb) != kBlockLeaf) {
        Report(db::DiskFile::kIndex, record,
               entry + "verweist auf Satz " + Number(child) + " vom Typ " + Number(BlockType(cb)) +
                   " statt auf ein Blatt");
        continue;
      }
      LeafEntryCursor lc(cb);
      if (!lc.Next()) continue;  // reported by the scan of the leaves
      child_first.assign(lc.entry().key.begin(), lc.entry().key.end());
    } else {
      // Levels fall by exactly one per step: under a root of level 3 come index blocks of level 2,
      // then of level 1, then leaves.
      if (BlockType(cb) != kBlockIndex || BlockLevel(cb) != level - 1) {
        Report(db::DiskFile::kIndex, record,
               entry + "verweist auf Satz " + Number(child) + " (Typ " + Number(BlockType(cb)) +
                   ", Stufe " + Number(BlockLevel(cb)) + ") statt auf einen Indexblock der Stufe " +
                   Number(level - 1));
        continue;
      }
      CheckSubtree(child, level - 1, &child_first);
    }
    // child_first stays empty when an index block yielded no entry; there is then no key to
    // compare.
    if (CompareKeys(child_first, e.key) != 0 && !child_first.empty()) {
      Report(db::DiskFile::kIndex, record,
             entry + "der erste Schl\201ssel von Satz " + Number(child) + " ist " +
                 Quoted(child_first));
    }
  }
  if (c.damaged()) {
    Report(db::DiskFile::kIndex, record,
           "Indexeintrag nach " + Quoted(previous) + " ist besch\204digt");
  }
}

// The leaves in file order, each followed by the continuation blocks of its
// last entry; index blocks between them are skipped, the root ends the scan.
void Checker::ScanLeaves() {
  const uint32_t n = static_cast<uint32_t>(index_.size());
  const uint32_t root = n - 1;
  // Cleared below where entries may have been lost, as with an invalid block or a damaged entry.
  // Wrong order, a wrong COUNT or an unreached leaf is reported without clearing it, because the
  // entries could still be read.
  index_sound_ = true;
  // Declared outside the loop so that the first entry of a leaf is also checked against the last
  // entry of the leaf before it.
  std::vector<uint8_t> previous;
  uint8_t previous_type = 0;
  bool have_previous = false;
  uint32_t r = 1;
  while (r < root) {
    const IndexBlock& b = index_[r];
    if (!valid_[r]) {
      index_sound_ = false;
      ++r;
      continue;
    }
    const uint8_t type = BlockType(b);
    if (type == kBlockIndex) {
      if (!reached_[r])
        Report(db::DiskFile::kIndex, r, "Indexblock wird von der Wurzel nicht erreicht");
      ++r;
      continue;
    }
    if (type == kBlockContinuation) {
      Report(db::DiskFile::kIndex, r, "Folgeblock ohne fortgesetzten Eintrag davor");
      ++r;
      continue;
    }
    if (!reached_[r]) Report(db::DiskFile::kIndex, r, "Blatt wird von der Wurzel nicht erreicht");
    // The first record not yet used by this leaf. Each continuation block taken below moves it on,
    // and the scan resumes there.
    uint32_t next = r + 1;
    LeafEntryCursor c(b);
    bool any = false;
    while (c.Next()) {
      any = true;
      // A copy, because the portion loop replaces it with each continuation while the cursor keeps
      // its place in the leaf.
      LeafEntry e = c.entry();
      const std::string key = KeyText(e.key);
      const std::string entry = "Eintrag " + Quoted(key) + ": ";
      if (have_previous) {
        const int order = CompareKeys(previous, e.key);
        // Equal keys are accepted in one case: a document entry followed by a synonym entry. Two
        // document entries of one key, or a synonym entry before the document entry, are reported.
        if (order > 0 ||
            (order == 0 && !(previous_type == kEntryDocuments && e.type != kEntryDocuments))) {
          Report(db::DiskFile::kIndex, r, entry + "steht nicht nach " + Quoted(previous));
        }
      }
      have_previous = true;
      previous.assign(e.key.begin(), e.key.end());
      previous_type = e.type;
      const uint8_t entry_type = e.type;
      uint32_t at = r;  // the record of the current portion
      uint32_t total = 0;
      uint32_t last_document = 0;
      bool order_reported = false;
      std::vector<uint16_t> documents;
      std::vector<std::string> words;
      for (;;) {
        uint32_t items = 0;
        if (entry_type == kEntryDocuments) {
          items = static_cast<uint32_t>(e.payload.size() / kPostingSize);
          for (uint32_t i = 0; i < items; ++i) {
            const uint16_t d = PostingAt(e.payload, i);
            // Numbers must rise strictly across all portions of the entry, and starting from 0
            // rules out document 0 as well. In 5, 9, 9 the second 9 is reported; later faults of
            // the same entry stay silent.
            if ((d <= last_document || d > kMaxPostedDocument) && !order_reported) {
              Report(db::DiskFile::kIndex, at,
                     entry + "Dokument " + Number(d) +
                         (d > kMaxPostedDocument ? " liegt \201ber 32766"
                                                 : " steht nicht nach " + Number(last_document)));
              order_reported = true;
            }
            last_document = d;
            documents.push_back(d);
          }
        } else {
          PayloadWordCursor w(e.payload);
          while (w.Next()) {
            ++items;
            words.push_back(KeyText(w.word()));
          }
          if (w.damaged())
            Report(db::DiskFile::kIndex, at, entry + "Synonymw\224rter besch\204digt");
        }
        if (items == 0) Report(db::DiskFile::kIndex, at, entry + "ein Teil ohne Inhalt");
        total += items;
        // COUNT is a running total, not the size of the portion: portions of 100 and 40 postings
        // carry 100 and 140.
        if (e.count != total) {
          Report(db::DiskFile::kIndex, at,
                 entry + "COUNT " + Number(e.count) + ", bis hier " + Number(total) +
                     (entry_type == kEntryDocuments ? " Dokumente" : " W\224rter"));
        }
        if (e.link != kLinkContinues) break;
        const IndexBlock& holder = index_[at];
        // Continuation blocks follow the whole leaf, so a continued portion has to end exactly at
        // the block's used length, with no entry after it.
        if (e.offset + e.size != BlockUsedLength(holder)) {
          Report(db::DiskFile::kIndex, at,
                 entry + "fortgesetzt (LINK), aber nicht der letzte im Block");
        }
        if (next >= root || !valid_[next] || BlockType(index_[next]) != kBlockContinuation) {
          Report(db::DiskFile::kIndex, at,
                 entry + "fortgesetzt (LINK), aber Satz " + Number(next) + " ist kein Folgeblock");
          break;
        }
        const std::optional<LeafEntry> ce = DecodeLeafEntry(index_[next], 0);
        // Advanced before the result is tested, so that reports name the continuation block and
        // the outer scan does not meet it again as one without an entry before it.
        at = next++;
        if (!ce) {
          Report(db::DiskFile::kIndex, at,
                 "Folgeblock von " + Quoted(key) + ": Eintrag besch\204digt");
          index_sound_ = false;
          break;
        }
        if (ce->size != BlockUsedLength(index_[at])) {
          Report(db::DiskFile::kIndex, at,
                 "Folgeblock von " + Quoted(key) + ": L\204nge " +
                     Number(BlockUsedLength(index_[at])) + ", der Teil belegt " +
                     Number(static_cast<uint32_t>(ce->size)));
        }
        // e still holds the preceding portion here. A block with another key or type is not added
        // to this entry, and its content is not collected.
        if (CompareKeys(ce->key, e.key) != 0 || ce->type != entry_type) {
          Report(db::DiskFile::kIndex, at,
                 "Folgeblock von " + Quoted(key) + " enth\204lt " + Quoted(ce->key) + " (Typ " +
                     Number(ce->type) + ")");
          index_sound_ = false;
          break;
        }
        e = *ce;
      }
      if (entry_type == kEntryDocuments) {
        // The id is the position in keys_, and key_record_ runs parallel to it. Ids grow in scan
        // order, so each list in words_of_ is ascending, which the merge in CheckTexts relies on.
        const uint32_t id = static_cast<uint32_t>(keys_.size());
        keys_.push_back(key);
        key_record_.push_back(r);
        for (uint16_t d : documents) {
          if (d < doc_.size() && head_[d]) {
            // Looking at the last id is enough to skip a repeated document, because the current id
            // is larger than those of earlier entries.
            if (words_of_[d].empty() || words_of_[d].back() != id) words_of_[d].push_back(id);
          } else if (options_.agreement) {
            Report(db::DiskFile::kIndex, r,
                   entry + "nennt Dokument " + Number(d) + ", das keinen Text hat");
          }
        }
      } else {
        synonyms_[key] = SynonymEntry{entry_type, std::move(words), r};
      }
    }
    // Without an entry read from this leaf, previous would be a key of an earlier leaf, so the
    // message then speaks of the first entry.
    if (c.damaged()) {
      Report(db::DiskFile::kIndex, r,
             have_previous && any ? "Eintrag nach " + Quoted(previous) + " ist besch\204digt"
                                  : "erster Eintrag ist besch\204digt");
      index_sound_ = false;
    } else if (!any) {
      Report(db::DiskFile::kIndex, r, "leeres Blatt");
    }
    r = next;
  }
}

// A main-word entry (type 2) names its members, each of which has a member
// entry (type 3) naming the main word back.
void Checker::CheckSynonyms() {
  for (const auto& [key, entry] : synonyms_) {
    if (entry.type == kEntryMainWord) {
      for (const std::string& member : entry.words) {
        const auto it = synonyms_.find(member);
        // The member's list must be exactly the one main word. If HAUS names HEIM, then HEIM needs
        // a member entry holding HAUS and nothing else.
        if (it == synonyms_.end() || it->second.type != kEntryMember ||
            it->second.words != std::vector<std::string>{key}) {
          Report(db::DiskFile::kIndex, entry.record,
                 "Synonym " + Quoted(key) + " nennt " + Quoted(member) +
                     ", dessen Eintrag nicht auf " + Quoted(key) + " verweist");
        }
      }
    } else {
      // Also guards the use of words[0] below, which needs a word to be there.
      if (entry.words.size() != 1) {
        Report(db::DiskFile::kIndex, entry.record,
               "Synonym " + Quoted(key) + " nennt " +
                   Number(static_cast<uint32_t>(entry.words.size())) +
                   " Hauptw\224rter statt einem");
        continue;
      }
      const auto it = synonyms_.find(entry.words[0]);
      // The opposite direction of the test above: a member that its main word does not list can
      // only be found from the member's side.
      bool listed = false;
      if (it != synonyms_.end() && it->second.type == kEntryMainWord) {
        for (const std::string& w : it->second.words) listed = listed || w == key;
      }
      if (!listed) {
        Report(db::DiskFile::kIndex, entry.record,
               "Synonym " + Quoted(key) + " nennt das Hauptwort " + Quoted(entry.words[0]) +
                   ", dessen Eintrag es nicht auff\201hrt");
      }
    }
  }
}

}  // namespace kv::check
