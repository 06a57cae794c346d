#pragma once
// The rows the table benchmarks draw: the rate sheet's header and body rows
// shaped as the bank's answer gives them, cycled over a dozen currencies with
// a small drift so that no two neighbouring rows are equal.

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace valquin::bench {

// The rate sheet's header.
inline const std::vector<std::string> kRateHeader = {
    "币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"};

// Row i of the sheet: name, code, four rates with two decimals, the time.
inline std::vector<std::string> rateRow(std::size_t i) {
  struct Currency {
    const char* name;
    const char* code;
    double rate;
  };
  static constexpr Currency kCurrencies[] = {
      {"美元", "USD", 718.57},     {"欧元", "EUR", 826.14},    {"日元", "JPY", 4.6712},
      {"港币", "HKD", 92.31},      {"英镑", "GBP", 940.02},    {"澳大利亚元", "AUD", 468.3},
      {"加拿大元", "CAD", 510.77}, {"瑞士法郎", "CHF", 889.4}, {"新加坡元", "SGD", 551.02},
      {"新西兰元", "NZD", 409.6},  {"韩元", "KRW", 0.5011},    {"泰国铢", "THB", 22.14},
  };
  const Currency& c = kCurrencies[i % std::size(kCurrencies)];
  const double drift = 1.0 + static_cast<double>(i % 97) * 0.0001;
  const double rates[4] = {c.rate * drift, c.rate * drift * 0.992, c.rate * drift * 1.004,
                           c.rate * drift * 1.006};
  char buf[4][32];
  for (int k = 0; k < 4; ++k) std::snprintf(buf[k], sizeof buf[k], "%.2f", rates[k]);
  return {c.name, c.code, buf[0], buf[1], buf[2], buf[3], "2025-11-04 10:30:00"};
}

// How many rows rateRow makes before it repeats itself.
inline constexpr std::size_t kRateRowCycle = std::size_t{12} * 97;

}  // namespace valquin::bench
