// "tavilon-info capture DIR": a capture folder written from the sources, so that a machine
// can be replayed anywhere with --machine DIR.
#pragma once
#include <string>
#include <vector>

class CInfoItem;
class InfoSources;

// A new folder DIR gets smbios.bin (the raw table), wmi.json (the answers to the WMI
// queries the plug-in makes), bios-ext.json (the answers to its BIOS-extension requests)
// and registry.reg (the maker's registry keys), each only when its source has something,
// and os.reg (the OS identity, OsIdentityFile).
// DIR must be missing or an empty folder; force replaces whatever is there whole. The
// files are written into a new folder beside DIR that takes its place only when all are
// written, so a failure leaves DIR as it was. written gets the paths written. false with
// error when the folder or a file cannot be written.
bool WriteCapture(const std::string& dir, const InfoSources& sources, bool force,
                  std::vector<std::string>* written, std::string* error);

// A WMI answer tree (root, instances, properties) as the instances of one class in the
// answer-file form: "[ { "property": value, ... }, ... ]". List properties become arrays,
// the "<null>" text becomes null. Texts are converted from the ANSI code page to UTF-8.
std::string WmiInstancesToJson(const CInfoItem& answer, int indent);

// The key of the OS identity in os.reg, which the Linux build's version query reads.
extern const char kOsIdentityKey[];  // "SOFTWARE\\Tavilon\\SystemIdentity"

// The OS identity as os.reg holds it (REGEDIT4): what the version query answered here, in
// both forms (whether the extended one was answered included), and the Windows folder, as
// values of kOsIdentityKey; then the registry's own ProductOptions key. "" when the version
// query fails.
std::string OsIdentityFile();

