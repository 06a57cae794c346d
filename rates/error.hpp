#pragma once
// The one error type of the rate service client: the text the failure line
// shows after its fixed lead-in, e.g.
//   Post "https://papi.icbc.com.cn/exchanges/ns/getLatest": Could not resolve host:
//   papi.icbc.com.cn

#include <string>

namespace valquin::rates {

struct Error {
  std::string message;  // complete and final; callers print it as is
};

}  // namespace valquin::rates
