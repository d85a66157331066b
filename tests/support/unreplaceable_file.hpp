// Makes a file that no write can replace, even for root: the immutable attribute (ext4 and most local file
// systems), or for other users a folder without write permission. Undone when the guard goes.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace kr::testing_files {

class UnreplaceableFile {
 public:
  explicit UnreplaceableFile(std::filesystem::path file) : file_(std::move(file)) {
    if (::geteuid() != 0) {
      folder_ = file_.parent_path();
      std::filesystem::permissions(folder_,
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      active_ = true;
      return;
    }
    active_ = set_immutable(true);
  }
  ~UnreplaceableFile() {
    if (!active_) return;
    if (!folder_.empty()) {
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    } else {
      set_immutable(false);
    }
  }
  UnreplaceableFile(const UnreplaceableFile&) = delete;
  UnreplaceableFile& operator=(const UnreplaceableFile&) = delete;
  // False when this file system cannot hold a file that way.
  bool active() const { return active_; }

 private:
  bool set_immutable(bool on) {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }
  std::filesystem::path file_, folder_;
  bool active_ = false;
};

}  // namespace kr::testing_files
