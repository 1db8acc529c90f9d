/*
 * Turns plain function pointers into calls on one C++ object. Each Serve function first appends
 * its arguments, as text, to the calls list of the server that g_server points to, then passes
 * them to the matching std::function handler. Constructing a server makes it the current one, so
 * it must exist before a call arrives for that call to be recorded or answered.
 */
#include "host/lib/entry_server.h"

namespace {

// The entry points carry no context argument, so this is their only way to the server's handlers
// and call list.
EntryServer* g_server = nullptr;

std::string Num(uint64_t v) { return std::to_string(v); }

void Record(int entry, std::vector<std::string> args) {
  if (g_server) g_server->calls.push_back(EntryCall{entry, std::move(args)});
}

extern "C" {

const uint8_t* TAV_CDECL ServeEntry1(uint8_t type, int32_t instance) {
  Record(1, {Num(type), std::to_string(instance)});
  return g_server && g_server->onEntry1 ? g_server->onEntry1(type, instance) : nullptr;
}

int32_t TAV_CDECL ServeEntry2(uint16_t value) {
  Record(2, {Num(value)});
  return g_server && g_server->onEntry2 ? g_server->onEntry2(value) : 0;
}

int32_t TAV_CDECL ServeEntry3(uint32_t* first, uint32_t* second) {
  Record(3, {first ? "word" : "null", second ? "word" : "null"});
  return g_server && g_server->onEntry3 ? g_server->onEntry3(first, second) : 0;
}

CInfoItem* TAV_CDECL ServeEntry4(const char* nameSpace, const char* className, int32_t number) {
  // A std::string must not be built from a null pointer, so null is recorded and passed on as
  // empty text.
  std::string ns = nameSpace ? nameSpace : "";
  std::string cls = className ? className : "";
  Record(4, {ns, cls, std::to_string(number)});
  return g_server && g_server->onEntry4 ? g_server->onEntry4(ns, cls, number) : nullptr;
}

int32_t TAV_CDECL ServeEntry5(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  Record(5, {Num(a), Num(b), Num(c), Num(d), Num(e)});
  return g_server && g_server->onEntry5 ? g_server->onEntry5(a, b, c, d, e) : 0;
}

int32_t TAV_CDECL ServeEntry6(uint32_t code, uint32_t index, uint32_t* status, char* text,
                              uint32_t length) {
  // The status word is read before the handler can overwrite it, so the record shows what the
  // caller passed in.
  Record(6, {Num(code), Num(index), status ? Num(*status) : "null", Num(length)});
  return g_server && g_server->onEntry6 ? g_server->onEntry6(code, index, status, text, length)
                                        : 0;
}

}  // extern "C"

}  // namespace

EntryServer::EntryServer() { g_server = this; }

EntryServer::~EntryServer() {
  // When a newer server has taken over, destroying an older one must leave the pointer alone.
  if (g_server == this) g_server = nullptr;
}

HostEntry1 EntryServer::Entry1() { return ServeEntry1; }
HostEntry2 EntryServer::Entry2() { return ServeEntry2; }
HostEntry3 EntryServer::Entry3() { return ServeEntry3; }
HostEntry4 EntryServer::Entry4() { return ServeEntry4; }
HostEntry5 EntryServer::Entry5() { return ServeEntry5; }
HostEntry6 EntryServer::Entry6() { return ServeEntry6; }

std::vector<EntryCall> EntryServer::CallsTo(int entry) const {
  std::vector<EntryCall> out;
  for (const EntryCall& c : calls)
    if (c.entry == entry) out.push_back(c);
  return out;
}
