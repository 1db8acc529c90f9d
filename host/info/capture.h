// "tavilon-info capture DIR": a capture folder written from the sources, so that a machine
// can be replayed anywhere with --machine DIR.
#pragma once
#include <string>
#include <vector>

class CInfoItem;
class InfoSources;

// The folder (created when missing) gets smbios.bin (the raw table), wmi.json (the answers
// to the WMI queries the plug-in makes), bios-ext.json (the answers to its BIOS-extension
// requests) and registry.reg (the product's registry keys), each only when its source has
// something, and os.reg (the OS identity, OsIdentityFile). written gets the paths written. false with error when the folder or a file
// cannot be written.
bool WriteCapture(const std::string& dir, const InfoSources& sources,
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

// The .reg text (REGEDIT4, ANSI code page) of the registry keys below
// HKEY_LOCAL_MACHINE\<subKey>, the key itself first; "" when the key cannot be opened.
std::string ExportRegistryKey(const std::string& subKey);
