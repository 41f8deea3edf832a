// kvmkconf: writes the delivered system configuration KVSYS.COM.
//
//   kvmkconf [--kv-bat | --only-kv-bat] [DIRECTORY]
//
// Writes DIRECTORY/KVSYS.COM (default: the current directory) from
// DefaultConfiguration(), exactly one 1280-byte record. With --kv-bat it also
// writes the driver batch file KV.BAT there, as the installation program
// does; with --only-kv-bat it writes KV.BAT alone and leaves KVSYS.COM as it
// is. Exit status 0 on success, 1 on any failure.
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/batch.h"
#include "common/config.h"
#include "common/default_config.h"
#include "common/error_flag.h"
#include "common/screen.h"
#include "platform/record_file.h"

int main(int argc, char** argv) {
  bool kv_bat = false;
  bool config_file = true;
  std::string dir = ".";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kv-bat") == 0) {
      kv_bat = true;
    } else if (std::strcmp(argv[i], "--only-kv-bat") == 0) {
      kv_bat = true;
      config_file = false;
    } else if (argv[i][0] == '-') {
      kv::WriteLine("usage: kvmkconf [--kv-bat | --only-kv-bat] [DIRECTORY]");
      return 1;
    } else {
      dir = argv[i];
    }
  }
  if (::chdir(dir.c_str()) != 0) {
    kv::WriteLine("kvmkconf: cannot enter " + dir);
    return 1;
  }
  const kv::Configuration config = kv::DefaultConfiguration();
  kv::RecordFile file;
  if (config_file && (file.Create(kv::kConfigFileName, kv::kConfigSize) != kv::kOk ||
                      file.Write(0, config.image) != kv::kOk || file.Close() != kv::kOk)) {
    kv::WriteLine("kvmkconf: cannot write KVSYS.COM");
    return 1;
  }
  if (kv_bat) {
    kv::Config() = config;
    kv::WriteDriverBatch();  // reports a failure itself
    if (kv::ErrorFlag()) return 1;
  }
  return 0;
}
