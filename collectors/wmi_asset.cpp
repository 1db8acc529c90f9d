// User and asset information from the asset-keeping service's WMI class "QK_AssetInfo".
#include <string>

#include "collectors/collectors.h"
#include "collectors/wmi_answer.h"
#include "frame/host_entries.h"
#include "frame/log_bridge.h"
#include "items/info_item.h"
#include "items/labels.h"

namespace {

const char kAssetNamespace[] = "\\\\.\\root\\QK_WMI";
const char kAssetClass[] = "QK_AssetInfo";

struct Field {
  int label;
  const char* property;
};

const Field kUserFields[] = {
    {kLabelUser, "UserName"},         {kLabelPhone, "Phone"},       {kLabelPlace, "Place"},
    {kLabelDepartment, "Department"}, {kLabelPosition, "Position"},
};

CInfoItem* NewGroup(int label) {
  CInfoItem* group = new CInfoItem();
  group->SetName(LoadLabelText(label));
  return group;
}

}  // namespace

std::string FormatLeaseText(const std::string& lease, const std::string& fallback) {
  // WMI date-time text: yyyymmddHHMMSS.mmmmmmsUUU. 1980 is the year the service writes
  // when no lease is set.
  const std::string year = lease.substr(0, 4);
  if (year == "1980") return fallback;
  auto part = [&lease](size_t at) { return at < lease.size() ? lease.substr(at, 2) : ""; };
  return year + "/" + part(4) + "/" + part(6);
}

int GetAssetInfoFromWMI(CInfoItem* root) {
  LogDebug("      WMI Call:QK_WMI");
  CInfoItem* answer = CallEntry4(kAssetNamespace, kAssetClass, 0);
  const bool answered = answer != nullptr;
  if (answered) {
    LogDebug("      Get BROSTAL Information...");
    // The instances in order, as GetNthInstance(answer, 0), (answer, 1), ... give them,
    // in one pass: looking each up by its index from the front costs the square of their
    // number.
    for (const CInfoItem* instance : answer->children()) {
      if ((instance->attributes() & kKindMask) != kKindInstance) continue;

      CInfoItem* user = NewGroup(kLabelUserInfo);
      const std::string fallback = LoadLabelText(kLabelNotSet);
      for (const Field& f : kUserFields) {
        user->AddChildOrDefault(f.label, GetPropertyText(instance, f.property), fallback);
      }
      root->AppendChild(user);

      CInfoItem* asset = NewGroup(kLabelAssetInfo);
      asset->AddChildOrDefault(kLabelAssetNumber, GetPropertyText(instance, "AssetNo"),
                               fallback);
      asset->AddChildOrDefault(
          kLabelLease, FormatLeaseText(GetPropertyText(instance, "Lease"), fallback), fallback);
      root->AppendChild(asset);
    }
    DestroyItem(answer);
  }
  LogDebug("      WMI Exit:QK_WMI");
  return answered ? 1 : 0;
}
