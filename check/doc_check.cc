// DOC.KV0: the text chains, the database header, the free-record directory
// with its map blocks, and the place of every record.
#include <string>
#include <vector>

#include "check/checker.h"

namespace kv::check {

namespace {

std::string Number(uint32_t n) { return std::to_string(n); }

}  // namespace

// A document's first block lies in the record of its number: type blank,
// sequence 1, owner = the record number.
void Checker::FindDocuments() {
  head_.assign(doc_.size(), false);
  for (uint32_t r = db::kFirstDataRecord; r < doc_.size(); ++r) {
    const db::BlockHeader h = db::DecodeBlockHeader(doc_[r]);
    if (h.type == db::kTypeText && h.sequence == 1 && h.owner == r) {
      head_[r] = true;
      ++documents_;
    }
  }
}

// Follows every chain from its first block. A chain ends at next 0; it is
// broken by a next record outside the file, by a block that is not the
// document's next one (type, owner, sequence number), by a record it has
// visited already (a loop) and by a record of another chain. A block owned
// by another document is told apart once all chains are known: when that
// document's chain holds it, the record lies in two chains.
void Checker::WalkChains() {
  chain_of_.assign(doc_.size(), 0);
  sound_.assign(doc_.size(), false);
  struct Foreign {
    uint32_t record;
    uint16_t document;
  };
  std::vector<Foreign> foreign;
  const uint32_t size = static_cast<uint32_t>(doc_.size());
  for (uint32_t d = db::kFirstDataRecord; d < size; ++d) {
    if (!head_[d]) continue;
    const uint16_t doc = static_cast<uint16_t>(d);
    const std::string of = "Kette von Dokument " + Number(d);
    chain_of_[d] = doc;
    bool sound = true;
    uint32_t record = d;
    uint16_t sequence = 1;
    for (;;) {
      const uint16_t next = db::DecodeBlockHeader(doc_[record]).next;
      if (next == 0) break;
      sound = false;
      if (next < db::kFirstDataRecord || next >= size) {
        Report(db::DiskFile::kDoc, record,
               of + ": n\204chster Block " + Number(next) + " liegt au\341erhalb von 5 bis " +
                   Number(size - 1));
        break;
      }
      if (chain_of_[next] == doc) {
        Report(db::DiskFile::kDoc, next,
               of + " l\204uft im Kreis (von Satz " + Number(record) + ")");
        break;
      }
      if (chain_of_[next] != 0) {
        Report(db::DiskFile::kDoc, next,
               "liegt in den Ketten von Dokument " + Number(chain_of_[next]) + " und Dokument " +
                   Number(d));
        break;
      }
      const db::BlockHeader h = db::DecodeBlockHeader(doc_[next]);
      ++sequence;
      if (h.type != db::kTypeText) {
        Report(db::DiskFile::kDoc, next,
               of + ": Block vom Typ \"" + std::string(1, char(h.type)) + "\" statt Textblock");
        break;
      }
      if (h.owner != doc) {
        foreign.push_back(Foreign{next, doc});
        break;
      }
      chain_of_[next] = doc;
      if (h.sequence != sequence) {
        Report(db::DiskFile::kDoc, next,
               of + ": Folgenummer " + Number(h.sequence) + " statt " + Number(sequence));
        break;
      }
      record = next;
      sound = true;
    }
    sound_[d] = sound;
  }
  for (const Foreign& f : foreign) {
    const uint16_t owner = db::DecodeBlockHeader(doc_[f.record]).owner;
    if (chain_of_[f.record] != 0) {
      Report(db::DiskFile::kDoc, f.record,
             "liegt in den Ketten von Dokument " + Number(chain_of_[f.record]) + " und Dokument " +
                 Number(f.document));
    } else {
      Report(db::DiskFile::kDoc, f.record,
             "Block von Dokument " + Number(owner) + " in der Kette von Dokument " +
                 Number(f.document));
      chain_of_[f.record] = f.document;
    }
  }
}

void Checker::CheckDocHeader() {
  const db::Block& header = doc_[db::kHeaderRecord];
  const uint8_t marker = db::ProgressMarker(header);
  const uint8_t flag = db::RemainingFlag(header);
  const uint16_t waiting = db::RemainingEntries(access_header());
  auto report = [&](const std::string& text) {
    Report(db::DiskFile::kDoc, db::kHeaderRecord, text);
  };
  if (options_.agreement) CheckDocHeaderAgreement();
  if (marker > 4) {
    report("Fortschrittsmarke " + Number(marker) + " (erlaubt 0 bis 4)");
  } else if (marker != 0 && marker != 4) {
    report("Fortschrittsmarke " + Number(marker) +
           ": Die vorherige \232berarbeitung wurde abnormal beendet.");
  }
  if (flag > 1) {
    report("Restmerker " + Number(flag) + " (erlaubt 0 und 1)");
  } else if ((flag == 1) != (waiting > 0)) {
    report("Restmerker " + Number(flag) + ", aber ACCESS.KV0 nennt " + Number(waiting) +
           " wartende Eintr\204ge");
  }
}

void Checker::CheckDocHeaderAgreement() {
  const db::Block& header = doc_[db::kHeaderRecord];
  const uint16_t indexed_max = db::IndexedMax(header);
  const uint16_t doc_last = db::DocLast(access_header());
  auto report = [&](const std::string& text) {
    Report(db::DiskFile::kDoc, db::kHeaderRecord, text);
  };
  if (db::SearchableCount(header) != documents_) {
    report("Anzahl der Dokumente " + Number(db::SearchableCount(header)) + ", " +
           Number(documents_) + " Dokumente haben einen Text");
  }
  if (indexed_max > doc_last) {
    report("h\224chstes indexiertes Dokument " + Number(indexed_max) +
           " liegt \201ber dem letzten DOC-Satz " + Number(doc_last));
  }
  for (uint32_t d = uint32_t{indexed_max} + 1; d < doc_.size(); ++d) {
    if (head_[d]) {
      report("Dokument " + Number(d) +
             " hat einen Text, liegt aber \201ber dem h\224chsten "
             "indexierten Dokument " +
             Number(indexed_max));
      break;
    }
  }
  if (db::IndexedMaxCopy(header) != indexed_max ||
      db::UpdateFieldCopy(header) != db::UpdateField(header)) {
    report("die Kopien in Byte 4 und 6 stimmen nicht mit Byte 0 und 2 \201berein");
  }
}

// Record 4 lists a map block for each group that has one; a map block lies
// in its own group, and its free count is the number of its clear bits, which
// all stand for records of the file.
void Checker::CheckDirectory() {
  const db::Block& directory = doc_[db::kDirectoryRecord];
  map_block_.assign(doc_.size(), false);
  group_map_.assign(db::kGroups + 1, nullptr);
  if (directory[db::kTypeAt] != db::kTypeMap) {
    Report(db::DiskFile::kDoc, db::kDirectoryRecord,
           "das Verzeichnis der freien S\204tze hat nicht den Typ \"M\"");
    return;
  }
  const uint32_t size = static_cast<uint32_t>(doc_.size());
  for (unsigned g = 1; g <= db::kGroups; ++g) {
    const db::GroupEntry entry = db::GetGroupEntry(directory, g);
    const std::string group = "Gruppe " + Number(g) + ": ";
    if (entry.flag > 1) {
      Report(db::DiskFile::kDoc, db::kDirectoryRecord, group + "Merker " + Number(entry.flag));
    }
    if (entry.map_record == 0) {
      if (entry.flag != 0) {
        Report(db::DiskFile::kDoc, db::kDirectoryRecord,
               group + "freie S\204tze gemeldet, aber keine Karte");
      }
      continue;
    }
    const uint32_t m = entry.map_record;
    if (m < db::kFirstDataRecord || m >= size || db::GroupOf(m) != g) {
      Report(db::DiskFile::kDoc, db::kDirectoryRecord,
             group + "Kartenblock " + Number(m) +
                 " liegt nicht in der Gruppe oder au\341erhalb der Datei");
      continue;
    }
    const db::Block& map = doc_[m];
    if (map[db::kTypeAt] != db::kTypeMap) {
      Report(db::DiskFile::kDoc, m,
             "Kartenblock der Gruppe " + Number(g) + " hat nicht den Typ \"M\"");
      continue;
    }
    if (map_block_[m]) continue;  // impossible: a record lies in one group
    map_block_[m] = true;
    group_map_[g] = &map;
    uint32_t clear = 0;
    for (unsigned i = 1; i <= db::kGroupSize; ++i) {
      if (db::MapBitInUse(map, i)) continue;
      ++clear;
      const uint32_t r = db::RecordOf(g, i);
      if (r < db::kFirstDataRecord || r >= size) {
        Report(db::DiskFile::kDoc, m,
               "Satz " + Number(r) + " ist als frei markiert, liegt aber au\341erhalb von 5 bis " +
                   Number(size - 1));
      }
    }
    if (clear != db::MapFreeCount(map)) {
      Report(db::DiskFile::kDoc, m,
             "Kartenblock der Gruppe " + Number(g) + " z\204hlt " + Number(db::MapFreeCount(map)) +
                 " freie S\204tze, " + Number(clear) + " Bits sind frei");
    }
    if ((entry.flag == 1) != (clear > 0)) {
      Report(
          db::DiskFile::kDoc, db::kDirectoryRecord,
          group + "Merker " + Number(entry.flag) + " bei " + Number(clear) + " freien S\204tzen");
    }
  }
}

// Every record from 5 on has exactly one place. Records past the last DOC
// record of the ACCESS header are beyond what the database has handed out:
// an entry that a kill or a power cut cut off may have left blocks there,
// which the next entry writes over. They are free, unless a chain reaches
// them.
void Checker::CheckPlacement() {
  const uint32_t size = static_cast<uint32_t>(doc_.size());
  const uint32_t doc_last = db::DocLast(access_header());
  for (uint32_t r = db::kFirstDataRecord; r < size; ++r) {
    if (r > doc_last) {
      if (chain_of_[r] != 0) {
        Report(db::DiskFile::kDoc, r,
               "Block von Dokument " + Number(chain_of_[r]) + " hinter dem letzten DOC-Satz " +
                   Number(doc_last));
      }
      continue;
    }
    bool in_use = true;
    if (db::MapCovers(r)) {
      const db::Block* map = group_map_.empty() ? nullptr : group_map_[db::GroupOf(r)];
      if (map != nullptr) in_use = db::MapBitInUse(*map, db::IndexOf(r));
    }
    const db::BlockHeader h = db::DecodeBlockHeader(doc_[r]);
    if (chain_of_[r] != 0) {
      if (!in_use) {
        Report(db::DiskFile::kDoc, r,
               "Block von Dokument " + Number(chain_of_[r]) + " ist als frei markiert");
      }
    } else if (map_block_[r]) {
      if (!in_use) Report(db::DiskFile::kDoc, r, "Kartenblock ist als frei markiert");
    } else if (reserved_[r]) {
      if (!in_use) {
        Report(db::DiskFile::kDoc, r,
               "Satz des neuen Dokuments " + Number(r) + " ist als frei markiert");
      }
    } else if (!in_use) {
      if (h.owner != 0 || h.type != db::kTypeText) {
        Report(db::DiskFile::kDoc, r,
               h.owner != 0 ? "als frei markiert, enth\204lt aber einen Block von Dokument " +
                                  Number(h.owner)
                            : "als frei markiert, enth\204lt aber einen Kartenblock");
      }
    } else if (h.owner != 0) {
      Report(db::DiskFile::kDoc, r,
             "Block von Dokument " + Number(h.owner) + ", den keine Kette erreicht");
    } else {
      Report(db::DiskFile::kDoc, r,
             "belegt, aber in keiner Kette, keiner Karte und keinem Eintrag");
    }
  }
}

}  // namespace kv::check
