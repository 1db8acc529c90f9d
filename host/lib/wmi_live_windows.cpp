// WMI of the running system through COM: IWbemLocator, ConnectServer, ExecQuery.
#include <objbase.h>
#include <oleauto.h>
#include <wbemcli.h>

#include <string>

#include "host/lib/answer_files.h"
#include "host/lib/text_convert.h"
#include "items/info_item.h"
#include "tav/platform.h"

namespace {

// Makes number and date texts independent of the user's regional settings.
constexpr LCID kInvariantLocale = 0x007F;

// COM for this thread for one query; uninitialised again only when this call started it.
class ComScope {
 public:
  ComScope() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    started_ = SUCCEEDED(hr);  // S_OK or S_FALSE: ours to balance
    // RPC_E_CHANGED_MODE means the thread already runs COM in another apartment model: it can be
    // used, but this scope must not uninitialise it.
    usable_ = started_ || hr == RPC_E_CHANGED_MODE;
    if (usable_) {
      // Fails with RPC_E_TOO_LATE when the process set its own security; that serves too.
      CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    }
  }
  ~ComScope() {
    if (started_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool usable() const { return usable_; }

 private:
  bool started_ = false;
  bool usable_ = false;
};

// Owns one interface pointer, which a call fills in through &p. Locals are destroyed in reverse
// order, so in QueryLiveWmi the ComScope has to be declared first: the pointers are then released
// while COM is still up.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

struct Bstr {
  BSTR s = nullptr;
  explicit Bstr(const std::wstring& text) : s(SysAllocString(text.c_str())) {}
  ~Bstr() { SysFreeString(s); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
};

std::wstring Widen(const std::string& text) { return ItemTextToWide(text); }

// The length is the one stored with the BSTR, not found by scanning for a NUL; a null BSTR gives
// the empty text.
std::string Narrow(BSTR s) { return WideToItemText(s, s ? SysStringLen(s) : 0); }

// A class name WQL takes as it is: letters, digits and underscores.
bool PlainClassName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

// One value that is not an array, as text.
std::string ScalarText(VARIANT& v) {
  if (v.vt == VT_NULL || v.vt == VT_EMPTY) return "<null>";
  if (v.vt == VT_BSTR) return Narrow(v.bstrVal);
  // Handled apart because the general conversion below would turn a true value into "-1" and a
  // false one into "0".
  if (v.vt == VT_BOOL) return v.boolVal ? "True" : "False";
  VARIANT text;
  VariantInit(&text);
  std::string out;
  if (SUCCEEDED(VariantChangeTypeEx(&text, &v, kInvariantLocale, 0, VT_BSTR)))
    out = Narrow(text.bstrVal);
  VariantClear(&text);
  return out;
}

// The elements of a one-dimensional array, each in double quotes, separated by commas.
std::string ArrayText(const VARIANT& v) {
  SAFEARRAY* array = v.parray;
  const VARTYPE element = static_cast<VARTYPE>(v.vt & ~VT_ARRAY);
  LONG low = 0;
  // These bounds describe an empty array: with high one below low the loop does not run and the
  // text is empty.
  LONG high = -1;
  if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &low)) ||
      FAILED(SafeArrayGetUBound(array, 1, &high)))
    return std::string();
  std::string out;
  for (LONG i = low; i <= high; ++i) {
    VARIANT e;
    VariantInit(&e);
    HRESULT hr;
    if (element == VT_VARIANT) {
      hr = SafeArrayGetElement(array, &i, &e);
    } else {
      // The type is set before the value is stored, so that e is a complete VARIANT for
      // ScalarText. SafeArrayGetElement copies a string element, and VariantClear below frees that
      // copy.
      e.vt = element;
      hr = SafeArrayGetElement(array, &i, &e.llVal);  // every member starts here
    }
    // An element that cannot be read appears as "<null>" and keeps its place in the list.
    if (FAILED(hr)) e.vt = VT_EMPTY;
    if (i != low) out += ",";
    out += "\"" + ScalarText(e) + "\"";
    VariantClear(&e);
  }
  return out;
}

}  // namespace

// Returns a new tree that the caller owns: a root named after the class, a child for each instance
// and below it a child for each property. Null means that the name was refused or a step up to
// ExecQuery failed; a class without instances gives a root without children.
CInfoItem* QueryLiveWmi(const std::string& nameSpace, const std::string& className) {
  // The name is joined into the WQL text below, where a space or a quote would change the query.
  if (!PlainClassName(className)) return nullptr;
  ComScope com;
  if (!com.usable()) return nullptr;

  Released<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              reinterpret_cast<void**>(&locator.p))))
    return nullptr;
  Bstr ns(Widen(nameSpace.empty() ? std::string("root\\cimv2") : nameSpace));
  Released<IWbemServices> services;
  if (FAILED(locator.p->ConnectServer(ns.s, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      &services.p)))
    return nullptr;
  // Set before the first call through the services proxy, so that WMI may act under the caller's
  // identity. A failure is not fatal: the calls then go out with the proxy's existing settings.
  CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                    RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);

  // A class the namespace does not hold fails here, whatever the query would do with it.
  Bstr classPath(Widen(className));
  Released<IWbemClassObject> classObject;
  if (FAILED(services.p->GetObject(classPath.s, 0, nullptr, &classObject.p, nullptr)))
    return nullptr;

  Bstr language(L"WQL");
  Bstr query(L"SELECT * FROM " + Widen(className));
  Released<IEnumWbemClassObject> objects;
  // Returning immediately means that an error in running the query can surface later, in Next,
  // where it ends the loop.
  if (FAILED(services.p->ExecQuery(language.s, query.s,
                                   WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                   nullptr, &objects.p)))
    return nullptr;

  CInfoItem* root = new CInfoItem();
  root->SetName(className);
  for (;;) {
    Released<IWbemClassObject> object;
    ULONG returned = 0;
    HRESULT hr = objects.p->Next(static_cast<LONG>(WBEM_INFINITE), 1, &object.p, &returned);
    // The end of the results is a success code with a count of 0, so both are tested. A failure
    // midway keeps the instances read so far.
    if (FAILED(hr) || returned == 0) break;
    CInfoItem* instance = root->AddChild(className, "");
    instance->set_attributes(kKindInstance);
    // An instance whose properties cannot be enumerated stays in the tree without children.
    if (FAILED(object.p->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY))) continue;
    for (;;) {
      BSTR name = nullptr;
      VARIANT value;
      VariantInit(&value);
      // The end of the properties is also a success code, so SUCCEEDED would not stop this loop.
      if (object.p->Next(0, &name, &value, nullptr, nullptr) != WBEM_S_NO_ERROR) break;
      const bool list = (value.vt & VT_ARRAY) != 0;
      CInfoItem* prop = instance->AddChild(Narrow(name), list ? ArrayText(value) : ScalarText(value));
      prop->set_attributes(list ? kKindListProperty : kKindProperty);
      // Next hands the name and value over to the caller; the item texts were made from converted
      // copies, so both can be freed.
      SysFreeString(name);
      VariantClear(&value);
    }
    object.p->EndEnumeration();
  }
  return root;
}
