// Writes the seeds of the tree_json fuzz target into the folder given: trees of the
// sample capture's kinds (labels in code page 932, the English names, dates, sizes, a
// UUID, the missing texts), in the target's record form.
#include <string>
#include <vector>

#include "fuzz/seed_files.h"
#include "items/labels.h"

namespace {

std::string Record(char depth, const std::string& name, const std::string& value) {
  return std::string(1, depth) + name + '\x01' + value + std::string(1, '\0');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  SeedFolder folder("tree_json_seeds", argv[1]);
  const std::vector<std::string> seeds = {
      Record(0, LabelText(kLabelSerialNumber), "VLT7A24004417") +
          Record(0, "UUID", "4C 56 54 37 24 04 44 17 8A 3E 5D 0C 91 F2 B7 E6 ") +
          Record(0, LabelText(kLabelBiosInfo), "") +
          Record(1, LabelText(kLabelDate), "04/18/2024") +
          Record(1, LabelText(kLabelSize), "4096 KB") + Record(1, "Characteristics", "") +
          Record(2, "PCI is supported", ""),
      Record(0, LabelText(kLabelUserInfo), "") +
          Record(1, LabelText(kLabelPosition), LabelText(kLabelNotSet)) +
          Record(1, LabelText(kLabelLease), "2027/12/31") +
          Record(0, LabelText(kLabelZbeInfo), LabelText(kLabelNotObtained)),
      Record(0, "Drivers", "a.sys") + Record(1, "C:\\x\\a.sys", LabelText(kLabelNotFound)) +
          Record(2, LabelText(kLabelLastWrite), "2024/01/02 03:04:05") +
          Record(2, LabelText(kLabelSize), "1024 Byte(s)"),
  };
  for (size_t i = 0; i < seeds.size(); ++i) folder.Write("tree-" + std::to_string(i), seeds[i]);
  return folder.status();
}
