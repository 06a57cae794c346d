// build/valquin: the tool as users run it. It takes nothing from the
// environment: the built-in roots, the bank's address and 5 seconds.

#include "app/run.hpp"
#include "rates/trust_bundle.hpp"

int main(int argc, char** argv) {
  return valquin::app::Main(argc, argv, {.roots = valquin::rates::trustBundle});
}
