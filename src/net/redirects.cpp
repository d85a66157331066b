/*
 * Follows redirects by throwing out of the request's on_head: the client rethrows that exception
 * from send(), and the loop catches it, resolves and checks the next address, then sends the same
 * request there.
 */
#include "net/redirects.hpp"

#include "net/url.hpp"

namespace kr::net {
namespace {

// Thrown from on_head to stop at a redirect's head.
struct Redirect {
  long status;
  std::string location;
};

}  // namespace

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

FollowedResponse send_following_redirects(const HttpsClient& client, HttpRequest request, int max_redirects,
                                          const std::function<void(const std::string& next_url)>& check_hop) {
  // Copied before on_head is replaced, because the wrapper calls it by reference on the final
  // head.
  const auto callers_head = request.on_head;
  request.on_head = [&callers_head](long status, const Headers& headers) {
    if (is_redirect_status(status)) {
      // A redirect status with a missing or empty Location is treated as the final answer.
      if (auto location = headers.get("Location"); location && !location->empty())
        throw Redirect{status, *location};
    }
    if (callers_head) callers_head(status, headers);
  };
  for (int redirects = 0;; ++redirects) {
    try {
      FollowedResponse out;
      out.response = client.send(request);
      out.final_url = request.url;
      return out;
    } catch (const Redirect& redirect) {
      // With max_redirects 2, redirects is 0, 1, then 2, so the third redirect throws.
      if (redirects == max_redirects) throw HttpStatusError(redirect.status);
      std::string next = resolve_reference(request.url, redirect.location);
      check_hop(next);
      request.url = std::move(next);
    }
  }
}

}  // namespace kr::net
