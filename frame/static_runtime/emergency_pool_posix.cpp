// Built into the plug-in only where the C++ runtime is linked into it. That runtime
// allocates its exception emergency pool (some 70 KiB) when the module is loaded and never
// gives it back, so every load and unload would keep it. It is released when the module
// is unloaded; nothing in the module throws after its static objects are destroyed.
namespace __gnu_cxx {
void __freeres();
}

namespace {

struct ReleaseEmergencyPool {
  ~ReleaseEmergencyPool() { __gnu_cxx::__freeres(); }
} g_releaseEmergencyPool;

}  // namespace
