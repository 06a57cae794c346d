#pragma once
// Where the quotations come from and who made the tool: every address the
// program uses, in one place.

#include <string_view>

namespace valquin::rates {

// The bank's latest-rates service: POSTed to once per run.
inline constexpr std::string_view latestURL = "https://papi.icbc.com.cn/exchanges/ns/getLatest";

// The bank's public web site, sent as Origin (as is) and Referer (with "/").
inline constexpr std::string_view kSiteOrigin = "https://www.icbc.com.cn";

// The whole exchange, redirects and body included, must finish within this.
inline constexpr int kDefaultTimeoutMs = 5000;

// Shown by the author block.
inline constexpr std::string_view kAuthorWebsite = "https://valquin.dev";
inline constexpr std::string_view kAuthorMessengerNumber = "2384061957";
inline constexpr std::string_view kAuthorEmail = "hello@valquin.dev";

}  // namespace valquin::rates
