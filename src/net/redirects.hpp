// A GET that follows redirects itself, so that every next address is seen (and may be refused) before it is
// requested. The client underneath follows none.
//
//   auto answer = send_following_redirects(client, request, 10, [](const std::string& next) {
//     if (!allowed(next)) throw ...;   // refuse the hop: nothing is sent to `next`
//   });
#pragma once

#include <functional>
#include <string>

#include "net/http.hpp"
#include "net/https_client.hpp"

namespace kr::net {

struct FollowedResponse {
  HttpResponse response;
  std::string final_url;  // the address the answer came from
};

// True for the statuses followed: 301, 302, 303, 307 and 308.
bool is_redirect_status(long status);

// Sends `request` (a GET) and follows up to `max_redirects` redirects that carry a Location: each Location is
// resolved against the address it came from and handed to `check_hop`, which throws to refuse it; the
// redirect's body is left unread. The request's on_head and body_sink see only the last answer. After more
// than `max_redirects` redirects in a row, throws HttpStatusError with the last redirect's status. Otherwise
// throws as HttpsClient::send.
FollowedResponse send_following_redirects(const HttpsClient& client, HttpRequest request, int max_redirects,
                                          const std::function<void(const std::string& next_url)>& check_hop);

}  // namespace kr::net
