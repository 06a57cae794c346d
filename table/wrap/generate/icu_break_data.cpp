// Build-time tool: writes ICU's common data package, as the shared libicudata
// this build finds holds it, to a file that ICU's own icupkg can read, and
// the list of its break iterator items.
//
//   icu_break_data PACKAGE.dat ITEMS.txt
//
// The executables that link ICU statically carry only these items: the rules
// and dictionaries behind the line break iterator of the word wrap, about a
// tenth of the package. Nothing else of the engine reads ICU's data; case
// mapping and character properties are compiled into libicuuc.
#include <dlfcn.h>
#include <link.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

extern "C" const char U_ICUDATA_ENTRY_POINT[];

namespace {

template <class T>
T read(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

int fail(const char* what) {
  std::fprintf(stderr, "icu_break_data: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: icu_break_data PACKAGE.dat ITEMS.txt");
  // The package is one symbol of libicudata; its size is the symbol's.
  Dl_info info{};
  void* entry = nullptr;
  if (dladdr1(U_ICUDATA_ENTRY_POINT, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr ||
      static_cast<const ElfW(Sym)*>(entry)->st_size == 0) {
    return fail("cannot find the size of ICU's data package");
  }
  const char* package = U_ICUDATA_ENTRY_POINT;
  const std::size_t size = static_cast<const ElfW(Sym)*>(entry)->st_size;
  if (!std::ofstream(argv[1], std::ios::binary)
           .write(package, static_cast<std::streamsize>(size))) {
    return fail("cannot write the package");
  }

  // After the header, a table of contents: a count, then for each item the
  // offsets (from the table) of its name and of its data. Names are
  // "<package name>/<path>"; icupkg wants the path alone.
  const auto headerSize = read<std::uint16_t>(package);
  const char* toc = package + headerSize;
  const auto count = read<std::uint32_t>(toc);
  if (headerSize + 4 + std::size_t{8} * count > size) return fail("malformed table of contents");
  const std::string_view prefix = U_ICUDATA_NAME "/brkitr/";
  std::ofstream items(argv[2]);
  int kept = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto nameOffset = read<std::uint32_t>(toc + 4 + 8 * static_cast<std::size_t>(i));
    if (headerSize + nameOffset >= size) return fail("malformed table of contents");
    const std::string_view name(toc + nameOffset);
    if (name.starts_with(prefix)) {
      items << name.substr(std::string_view(U_ICUDATA_NAME "/").size()) << '\n';
      ++kept;
    }
  }
  if (kept == 0) return fail("no break iterator data in ICU's data package");
  return items ? 0 : fail("cannot write the item list");
}
