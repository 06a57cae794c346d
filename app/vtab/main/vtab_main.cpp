// vtab: CSV, TSV and JSON records drawn as a table (app/vtab/run.hpp).
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/vtab/output.hpp"
#include "app/vtab/run.hpp"
#include "width/width.hpp"

int main(int argc, char** argv) {
  // A closed pipe shows as EPIPE on the write, which the run turns into a
  // quiet end with status 141.
  std::signal(SIGPIPE, SIG_IGN);
  valquin::width::Init();
  const std::vector<std::string> args(argv, argv + argc);
  valquin::vtab::OutputWriter out(1);
  return valquin::vtab::Run(args, out, std::cerr);
}
