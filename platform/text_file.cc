/*
 * Reads a file byte by byte through a chunk in memory and writes one at a running offset, both on
 * a SharedFile that others may hold too. The state object exists between a successful Open or
 * Create and Close, so its presence is what counts as open. The holder of the last reference
 * closes the host file. At each step of the fault seam a result from TakeFault is returned in
 * place of the real one.
 */
#include "platform/text_file.h"

#include <array>
#include <vector>

#include "platform/durability.h"
#include "platform/fault.h"
#include "platform/host_path.h"
#include "platform/shared_file.h"

namespace kv {
namespace {
// The reader fetches the file in chunks of this size; each fetch is one read
// step of the fault seam. The writer's writes are one write step each.
constexpr size_t kChunk = 512;
}  // namespace

struct TextReader::State {
  std::shared_ptr<SharedFile> file;
  uint64_t next_offset = 0;
  std::array<uint8_t, kChunk> chunk{};
  size_t chunk_len = 0;
  size_t chunk_pos = 0;
};

TextReader::TextReader() = default;

TextReader::~TextReader() {
  if (state_ && state_->file.use_count() == 1) state_->file->CloseHost();
}

Result TextReader::Open(std::string_view name) {
  state_.reset();
  name_.assign(name);
  if (auto fault = TakeFault(FileStep::kOpen)) return *fault;
  auto path = HostPath(name_);
  if (!path) return kFailed;
  auto file = SharedFile::OpenExisting(*path);
  if (!file) return kFailed;
  state_ = std::make_unique<State>();
  state_->file = std::move(file);
  return kOk;
}

// Refills the chunk when it is used up, then hands out one byte. With 700 bytes and full reads,
// the first fetch brings 512 and the second 188; the call after that finds next_offset at the size
// and reports the end without taking a read step. A failed fetch leaves the offset alone, so
// another call tries the same place.
Result TextReader::Next(uint8_t& byte) {
  if (!state_) return kNotOpen;
  State& s = *state_;
  if (s.chunk_pos >= s.chunk_len) {
    if (s.next_offset >= s.file->size()) return kEndOfFile;
    if (auto fault = TakeFault(FileStep::kRead)) return *fault;
    int64_t got = s.file->ReadAt(s.next_offset, s.chunk);
    if (got < 0) return kReadFailed;
    if (got == 0) return kEndOfFile;
    s.chunk_len = static_cast<size_t>(got);
    s.chunk_pos = 0;
    s.next_offset += static_cast<uint64_t>(got);
  }
  byte = s.chunk[s.chunk_pos++];
  return kOk;
}

// A fault does not keep the file open: the state is released first and the fault reported
// afterwards.
Result TextReader::Close() {
  if (!state_) return kFailed;
  auto fault = TakeFault(FileStep::kClose);
  bool ok = true;
  if (state_->file.use_count() == 1) ok = state_->file->CloseHost();
  state_.reset();
  if (fault) return *fault;
  return ok ? kOk : kFailed;
}

bool TextReader::IsOpen() const { return state_ != nullptr; }

struct TextWriter::State {
  std::shared_ptr<SharedFile> file;
  uint64_t offset = 0;
};

TextWriter::TextWriter() = default;

TextWriter::~TextWriter() {
  if (!state_) return;
  if (state_->file.use_count() == 1) {
    state_->file->CloseHost();
  } else {
    // Another holder still uses the file, so it stays open and is just flushed.
    state_->file->Flush();
  }
}

Result TextWriter::Create(std::string_view name) {
  if (state_) Close();
  name_.assign(name);
  if (auto fault = TakeFault(FileStep::kCreate)) return *fault;
  auto path = HostPath(name_);
  if (!path) return kFailed;
  auto file = SharedFile::CreateEmpty(*path);
  if (!file) return kFailed;
  state_ = std::make_unique<State>();
  state_->file = std::move(file);
  return kOk;
}

Result TextWriter::Write(std::string_view bytes) {
  ForgetDiskFull();
  // The write step is taken before the open check, so a call on a closed writer uses one up too.
  if (auto fault = TakeFault(FileStep::kWrite)) return *fault;
  if (!state_) return kNotOpen;
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!state_->file->WriteAt(state_->offset, data)) return kWriteFailed;
  // Moves on only after a successful write; a repeated call after a failure writes to the same
  // offset.
  state_->offset += bytes.size();
  return kOk;
}

Result TextWriter::Sync() {
  if (!state_) return kNotOpen;
  return state_->file->Sync() ? kOk : kWriteFailed;
}

Result TextWriter::Close() {
  if (!state_) return kFailed;
  auto fault = TakeFault(FileStep::kClose);
  bool ok = state_->file.use_count() == 1 ? state_->file->CloseHost() : state_->file->Flush();
  state_.reset();
  if (fault) return *fault;
  return ok ? kOk : kFailed;
}

bool TextWriter::IsOpen() const { return state_ != nullptr; }

}  // namespace kv
