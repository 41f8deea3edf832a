// The delivered configuration is what kvinst and kvadapt make of any
// installation when the user names the word processor EDITOR, the data disk A
// and the first terminal of KVTERM.DAT; and that first terminal is the ANSI
// one the delivered configuration carries.
#include <string>

#include "common/batch.h"
#include "termadapt/adapt_program.h"
#include "termadapt/kvterm_format.h"
#include "tests/install/install_fixture.h"

namespace kv::test {
namespace {

// The record with the unused tail of the word processor field (which has no
// meaning) cleared.
std::string Meaningful(std::string config) {
  const size_t used = static_cast<uint8_t>(config[kWordProcessorAt]);
  for (size_t i = used + 1; i <= 8; ++i) config[kWordProcessorAt + i] = 0;
  return config;
}

TEST_F(InstallTest, InstallAndAdaptLeaveTheDeliveredConfiguration) {
  const std::string terminals = ReadFileBytes(KV_TERMINAL_FILE);
  ASSERT_GE(terminals.size(), 2 * term::kRecordSize);
  const std::string ansi = terminals.substr(0, term::kRecordSize);
  ASSERT_EQ(ansi.substr(0, 10), "ANSI/VT100");

  // Start from another installation: other word processor, disks and terminal.
  Configuration before = DefaultConfiguration();
  before.SetString(kWordProcessorAt, 8, "WORDSTAR");
  for (size_t i = 0; i < 15; ++i) before.image[kDataDiskFlagsAt + i] = 1;
  for (size_t i = 0; i < 8; ++i) before.image[kDefaultDiskAt + i] = 'C';
  const uint8_t vt52_cursor[] = {0x1B, 'Y', kPlaceRow, kPlaceCol};
  before.SetSequence(Sequence::kCursor, vt52_cursor);
  before.SetSequence(Sequence::kClearScreen, std::span<const uint8_t>());
  before.SetSequence(Sequence::kInit, vt52_cursor);
  before.image[kCursorOffsetAt] = 32;
  WriteFileBytes(dir_.Path("KVSYS.COM"), ConfigBytes(before));
  WriteFileBytes(dir_.Path("KVTERM.DAT"), terminals);
  WriteFileBytes(dir_.Path("KVDRIVES.MAP"), "P=.\n");  // the program disk as drive P

  Run("editor\na\n");
  ASSERT_EQ(rc_, 0);
  {
    StringConsole console("p\n1\ny\n");
    SetConsole(&console);
    ASSERT_EQ(RunAdaptProgram(), 0);
    SetConsole(nullptr);
  }

  const std::string config = ConfigFile();
  ASSERT_EQ(config.size(), kConfigSize);
  // The terminal sequences are the ANSI entry's, slot by slot.
  for (const term::SlotPlace& p : term::kSlotPlaces) {
    EXPECT_EQ(config.substr(term::ConfigSlotAt(p.sequence), kSequenceSlot),
              ansi.substr(p.record_at, term::kSlotSize));
  }
  EXPECT_EQ(config[kCursorOffsetAt], ansi[term::kCursorOffsetAt]);
  // And the whole record is the delivered one.
  EXPECT_EQ(Meaningful(config), Meaningful(ConfigBytes(DefaultConfiguration())));

  // KV.BAT is what the common writer writes.
  const std::string kv_bat = DriverBatch();
  EXPECT_EQ(kv_bat, kDriverBatch);
  ASSERT_EQ(std::remove(dir_.Path("KV.BAT").c_str()), 0);
  WriteDriverBatch();
  EXPECT_EQ(DriverBatch(), kv_bat);
}

}  // namespace
}  // namespace kv::test
