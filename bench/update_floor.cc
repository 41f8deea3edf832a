// update_floor: the floor of the update chain's run structure, for
// bench/update_bench.sh. It stands in for kvupd in a program directory of
// its own, is started by kv as kvupd is, and makes one run's file steps with
// no work between them: the new index written over the blocks of the one
// before the last (as many bytes as the real run's new index, written out
// behind in 256 KiB steps), made durable, renamed into place and the folder
// synced; the run's bytes of DOC.KV0 written first into a redo file beside
// it (made durable, the folder synced), then into DOC.KV0 and synced, and the
// redo file removed (the folder synced); the ACCESS header
// written and synced; the database header written and synced; the ACCESS
// header written once more; the progress marker written and synced; and
// the batch file that starts the next run. KV_NOFSYNC=1 turns the syncs and
// the write-behind off, as it does in the programs.
//
// FLOOR.PLN in the program directory holds one line per run, "INDEX DOC":
// the bytes of the run's new index and the bytes it writes to DOC.KV0;
// FLOOR.NUM the number of runs made so far. A/DOC.KV0 and A/ACCESS.KV0 must
// exist (copies of those of the real chain's start). The file steps go to
// the host directly: this program measures them and nothing else.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kWriteBehindStep = 256 * 1024;

bool g_sync = true;
char g_block[kChunk];

void Fail(const char* what) {
  perror(what);
  exit(1);
}

void DataSync(int fd) {
  if (g_sync && fdatasync(fd) != 0) Fail("fdatasync");
}

void Write(int fd, const char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, at);
    if (n <= 0) Fail("pwrite");
    data += n;
    size -= static_cast<size_t>(n);
    at += n;
  }
}

int Open(const char* name, int flags) {
  const int fd = open(name, flags | O_CLOEXEC, 0644);
  if (fd < 0) Fail(name);
  return fd;
}

void SyncFolder() {
  const int folder = Open("A", O_RDONLY | O_DIRECTORY);
  if (g_sync && fsync(folder) != 0) Fail("fsync");
  close(folder);
}

// The new index over the blocks of DUMMY2.KV0, renamed into place.
void WriteIndex(size_t size) {
  rename("A/DUMMY2.KV0", "A/NEWINV.KV0");
  const int fd = Open("A/NEWINV.KV0", O_RDWR | O_CREAT);
  size_t behind_from = 0;
  for (size_t at = 0; at < size; at += kChunk) {
    const size_t n = size - at < kChunk ? size - at : kChunk;
    Write(fd, g_block, n, static_cast<off_t>(at));
    if (g_sync && at + n - behind_from >= kWriteBehindStep) {
      sync_file_range(fd, static_cast<off_t>(behind_from), static_cast<off_t>(at + n - behind_from),
                      SYNC_FILE_RANGE_WRITE);
      behind_from = at + n;
    }
  }
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) Fail("ftruncate");
  DataSync(fd);
  close(fd);
  struct stat st;
  if (stat("A/INV.KV0", &st) == 0 && rename("A/INV.KV0", "A/DUMMY2.KV0") != 0) Fail("rename");
  if (rename("A/NEWINV.KV0", "A/INV.KV0") != 0) Fail("rename");
  SyncFolder();
}

// The commit's steps on DOC.KV0 and ACCESS.KV0. The texts go to a place
// that moves on from run to run through the file.
void Commit(size_t doc_bytes, long run) {
  const int doc = Open("A/DOC.KV0", O_RDWR);
  const int access = Open("A/ACCESS.KV0", O_RDWR);
  struct stat st;
  if (fstat(doc, &st) != 0) Fail("fstat");
  const size_t texts = doc_bytes > 3 * 256 ? doc_bytes - 3 * 256 : 0;
  const off_t room = st.st_size > 512 + static_cast<off_t>(texts) ? st.st_size - 512 - texts : 1;
  off_t at = 512 + static_cast<off_t>(static_cast<size_t>(run) * texts % static_cast<size_t>(room));
  // The held texts go out as one: into the redo file first, with its
  // 24-byte head, made durable with its name; then into DOC.KV0, made
  // durable; then the redo file goes, and its removal is made durable.
  const int redo = Open("A/.DOC.KV0.redo", O_RDWR | O_CREAT | O_TRUNC);
  for (size_t done = 0; done < texts + 24; done += kChunk) {
    const size_t n = texts + 24 - done < kChunk ? texts + 24 - done : kChunk;
    Write(redo, g_block, n, static_cast<off_t>(done));
  }
  DataSync(redo);
  close(redo);
  SyncFolder();
  for (size_t done = 0; done < texts; done += kChunk) {
    const size_t n = texts - done < kChunk ? texts - done : kChunk;
    Write(doc, g_block, n, at);
    at += static_cast<off_t>(n);
  }
  DataSync(doc);
  if (unlink("A/.DOC.KV0.redo") != 0) Fail("unlink");
  SyncFolder();
  Write(access, g_block, 512, 0);
  DataSync(access);
  Write(doc, g_block, 256, 256);
  DataSync(doc);
  Write(access, g_block, 512, 0);
  close(access);
  close(doc);
  const int marker = Open("A/DOC.KV0", O_RDWR);
  Write(marker, g_block, 256, 256);
  DataSync(marker);
  close(marker);
}

}  // namespace

int main() {
  const char* nofsync = getenv("KV_NOFSYNC");
  g_sync = nofsync == nullptr || strcmp(nofsync, "1") != 0;
  long run = 0;
  if (FILE* f = fopen("FLOOR.NUM", "r")) {
    if (fscanf(f, "%ld", &run) != 1) run = 0;
    fclose(f);
  }
  FILE* plan = fopen("FLOOR.PLN", "r");
  if (plan == nullptr) Fail("FLOOR.PLN");
  size_t index_bytes = 0, doc_bytes = 0;
  long line = 0;
  bool found = false, more = false;
  while (fscanf(plan, "%zu %zu", &index_bytes, &doc_bytes) == 2) {
    if (line == run) {
      found = true;
      size_t next_index = 0, next_doc = 0;
      more = fscanf(plan, "%zu %zu", &next_index, &next_doc) == 2;
      break;
    }
    ++line;
  }
  fclose(plan);
  if (!found) Fail("FLOOR.PLN: no such run");
  WriteIndex(index_bytes);
  Commit(doc_bytes, run);
  if (FILE* f = fopen("FLOOR.NUM", "w")) {
    fprintf(f, "%ld\n", run + 1);
    fclose(f);
  }
  // As kvupd: the next run through KV0.BAT, or an empty batch file at the
  // end, which ends the chain.
  FILE* batch = fopen("KV1.BAT", "w");
  if (batch == nullptr) Fail("KV1.BAT");
  if (more) fputs("KV0\r\n", batch);
  fclose(batch);
  return 0;
}
