// The live WMI route of the host: the system's WMI service through COM, alone and behind
// the plug-in's entry 4.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host/lib/answer_files.h"
#include "host/lib/entry_server.h"
#include "host/lib/module_loader.h"
#include "items/info_item.h"
#include "tav/platform.h"
#include "tests/support/registry_seed.h"

namespace {

// Answers the first direct child that has both the name and the kind, or null. Only the bits under
// kKindMask are compared, so other attribute bits do not hide a match, and a list property is not
// found when a plain property is asked for.
const CInfoItem* Child(const CInfoItem& node, const std::string& name, uint32_t kind) {
  for (const CInfoItem* c : node.children())
    if (c->name() == name && (c->attributes() & kKindMask) == kind) return c;
  return nullptr;
}

// Collects the root's direct children of the instance kind. The pointers are borrowed from the
// tree and dangle once its ItemPtr lets go.
std::vector<const CInfoItem*> Instances(const CInfoItem& root) {
  std::vector<const CInfoItem*> out;
  for (const CInfoItem* c : root.children())
    if ((c->attributes() & kKindMask) == kKindInstance) out.push_back(c);
  return out;
}

// On success GetComputerNameA sets size to the length without the NUL, so the string is built from
// exactly that many characters. A failure gives an empty string, which the caller asserts against.
std::string ComputerName() {
  char name[256] = {0};
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

TEST(LiveWmi, ComputerSystemNamesThisComputerInEveryFormOfItsNamespace) {
  const std::string computer = ComputerName();
  ASSERT_FALSE(computer.empty());
  for (const char* ns : {"", "root\\cimv2", "\\\\.\\root\\cimv2"}) {
    SCOPED_TRACE(ns);
    ItemPtr tree(QueryLiveWmi(ns, "Win32_ComputerSystem"));
    ASSERT_NE(tree, nullptr) << "the WMI service answered nothing";
    std::vector<const CInfoItem*> instances = Instances(*tree);
    // Must stop the test on failure, because the lines below index instances[0].
    ASSERT_EQ(instances.size(), 1u);
    const CInfoItem* name = Child(*instances[0], "Name", kKindProperty);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->value(), computer);
    const CInfoItem* maker = Child(*instances[0], "Manufacturer", kKindProperty);
    ASSERT_NE(maker, nullptr);
    EXPECT_FALSE(maker->value().empty());
    EXPECT_NE(Child(*instances[0], "Model", kKindProperty), nullptr);
  }
}

// Each failure must give a null tree, not an empty root, so a caller can tell "no answer" from "no
// instances".
TEST(LiveWmi, UnknownClassNamespaceOrUnsafeClassNameAnswersNothing) {
  EXPECT_EQ(QueryLiveWmi("", "No_Such_Class"), nullptr);
  EXPECT_EQ(QueryLiveWmi("root\\nowhere", "Win32_ComputerSystem"), nullptr);
  // Pasted behind FROM in a query, this text would read as a class plus a condition; the null
  // answer shows that it is not taken as a class name.
  EXPECT_EQ(QueryLiveWmi("", "Win32_ComputerSystem WHERE Name='x'"), nullptr);
  EXPECT_EQ(QueryLiveWmi("", ""), nullptr);
}

// Arrays become list properties with every element in quotes; a null array is "<null>".
TEST(LiveWmi, ArraysBecomeQuotedLists) {
  ItemPtr tree(QueryLiveWmi("", "Win32_NetworkAdapterConfiguration"));
  ASSERT_NE(tree, nullptr);
  // One or more quoted elements with single commas between them: "a","b" matches, while an empty
  // value, an unquoted element or a trailing comma does not.
  const std::regex quoted("\"[^\"]*\"(,\"[^\"]*\")*");
  int lists = 0;
  for (const CInfoItem* instance : Instances(*tree)) {
    for (const CInfoItem* p : instance->children()) {
      if ((p->attributes() & kKindMask) != kKindListProperty) continue;
      ++lists;
      EXPECT_TRUE(std::regex_match(std::string(p->value()), quoted)) << p->name() << " = " << p->value();
    }
    // An adapter without addresses has no list here; its IPAddress must then be a plain property
    // that says "<null>", not be absent.
    const CInfoItem* address = Child(*instance, "IPAddress", kKindListProperty);
    if (!address) {
      const CInfoItem* none = Child(*instance, "IPAddress", kKindProperty);
      ASSERT_NE(none, nullptr) << "IPAddress neither a list nor a property";
      EXPECT_EQ(none->value(), "<null>");
    }
  }
  // Without any list the pattern check never ran, so the pass is marked with a note in the output.
  if (lists == 0) printf("note: no adapter on this machine has an array value\n");
}

// The plug-in's WMI route of the machine-name search, with entry 4 served live and no
// other source: the marker is "WMI" and the model name "<Manufacturer> <Model>".
TEST(LiveWmi, ThePlugInNamesTheMachineFromComputerSystem) {
  // The product's key would come first: what a run that stopped half-way left goes.
  ASSERT_TRUE(DeleteRegistryTree(kMakerKey)) << kMakerKey << " cannot be removed";
  // The expected name comes from the same live query that entry 4 will serve. This tree must
  // outlive system, which refers into it; at(0) throws if there is no instance.
  ItemPtr expected(QueryLiveWmi("", "Win32_ComputerSystem"));
  ASSERT_NE(expected, nullptr);
  const CInfoItem& system = *Instances(*expected).at(0);
  const std::string model = std::string(Child(system, "Manufacturer", kKindProperty)->value()) +
                            " " + std::string(Child(system, "Model", kKindProperty)->value());

  TavilonModule module;
  std::string error;
  ASSERT_TRUE(module.Load(&error)) << error;
  EntryServer server;
  // The handler is set before the module gets the entry, so the plug-in's first query already
  // finds it. The third argument does not matter to the live query and is dropped.
  server.onEntry4 = [](const std::string& ns, const std::string& cls, int32_t) {
    return QueryLiveWmi(ns, cls);
  };
  module.SetCTEntryPoint(nullptr, nullptr, nullptr, EntryServer::Entry4(), nullptr, nullptr);
  module.StartDLL();
  const CInfoItem* root = module.GetComputerInfo();
  ASSERT_NE(root, nullptr);
  // Guards the iterator steps below: the first child is the marker and the second, reached by the
  // increment, holds the model in its value.
  ASSERT_GE(root->child_count(), 3u);
  auto it = root->children().begin();
  EXPECT_EQ((*it)->name(), "WMI");
  EXPECT_EQ((*++it)->value(), model);
  module.StopDLL();
}

}  // namespace
