/*
 * Looks the machine model up once and prints the result as JSON or as text lines, with the
 * looked-up texts converted to UTF-8. The exit status depends on the key alone, not on whether a
 * model was found.
 */
#include "host/info/model_command.h"

#include "host/info/json.h"
#include "host/lib/text_convert.h"
#include "storage/model_catalogue.h"

int RunModelCommand(const ModelOptions& options, std::ostream& out, std::ostream& err) {
  char key[128], product[128], number[128], remark[128];
  const int found = LookupMachineModel(key, product, number, remark);
  if (options.format == "json") {
    out << JsonWriter(!options.compact)
               .BeginObject()
               .Member("found", found != 0)
               .Member("key", ItemTextToUtf8(key))
               .Member("product_name", ItemTextToUtf8(product))
               .Member("model_number", ItemTextToUtf8(number))
               .Member("remark", ItemTextToUtf8(remark))
               .EndObject()
               .Finish();
  } else if (found) {
    out << "model key:    " << ItemTextToUtf8(key) << "\n"
        << "product name: " << ItemTextToUtf8(product) << "\n"
        << "model number: " << ItemTextToUtf8(number) << "\n"
        << "remark:       " << ItemTextToUtf8(remark) << "\n";
  } else if (key[0]) {
    out << "model key:    " << ItemTextToUtf8(key) << "\n"
        << "not found\n";
  }
  // Tested after the output, so JSON is written even without a key, with "found" telling the
  // lookup's result. A key that matches no model still answers 0.
  if (!key[0]) {
    err << "tavilon-info: no model key: " << kModelKeyFile << " is missing, unreadable or empty\n";
    return 1;
  }
  return 0;
}
