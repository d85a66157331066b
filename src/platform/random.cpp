#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>

#include "core/failure.hpp"

namespace kr::platform {

std::string os_random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::getrandom(bytes.data() + done, count - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw core::os_error(errno, "getrandom");
    }
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace kr::platform
