// What a run of tavilon-info's tree does before any work of its own, and nothing more:
// it parses its command line with CLI11 (the table and the format, as the tool's tree is
// asked in bench/compare_dmidecode.sh), loads the log module and then the plug-in by its
// full path and looks up the plug-in's five exports, as the tool does; it reads no table,
// calls no export and writes nothing. bench/compare_dmidecode.sh times it beside the tool
// and dmidecode: what the tool takes above it is the tool's own work.
//
//   startup_floor --smbios TABLE --format json
#include <CLI/CLI.hpp>

#include <string>

#include "bench/floor/load_modules.h"

int main(int argc, char** argv) {
  CLI::App app("the start-up of tavilon-info's tree, without its work", "startup_floor");
  std::string table;
  std::string format = "text";
  app.add_option("--smbios", table, "SMBIOS table")->required();
  app.add_option("--format", format, "output format");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return LoadTheModules() ? 0 : 1;
}
