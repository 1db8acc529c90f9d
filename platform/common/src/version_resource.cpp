#include "tav/version_resource.h"

#include <cstring>
#include <vector>

namespace tav {

bool MemorySource::ReadAt(uint64_t offset, void* out, size_t n) {
  if (offset > size_ || n > size_ - offset) return false;
  if (n) memcpy(out, data_ + offset, n);
  return true;
}

const uint16_t kVersionLanguages[] = {0x0000, 0x0411, 0x0011, 0x0409};
const size_t kVersionLanguageCount = sizeof kVersionLanguages / sizeof kVersionLanguages[0];

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Read16(ByteSource& s, uint64_t at, uint16_t* v) {
  uint8_t b[2];
  if (!s.ReadAt(at, b, 2)) return false;
  *v = U16(b);
  return true;
}
bool Read32(ByteSource& s, uint64_t at, uint32_t* v) {
  uint8_t b[4];
  if (!s.ReadAt(at, b, 4)) return false;
  *v = U32(b);
  return true;
}

// ---------------------------------------------------------------------------------------
// PE: the image's resource directory, as the loader finds it in a file mapped as data.

struct PeImage {
  ByteSource* source;
  uint64_t sections = 0;  // file offset of the section table
  uint16_t sectionCount = 0;
  uint32_t fileAlignment = 0;
  std::vector<uint8_t> table;  // the section table, read once
};

// Whether the system maps the section's raw data as the file holds it: the data starts
// on the file alignment, ends inside the file, and the section's addresses do not run
// past 4 GiB. (The system's version library finds nothing through a section that fails.)
bool SectionMaps(const PeImage& pe, const uint8_t* sec) {
  const uint64_t virtualSize = U32(sec + 8);
  const uint64_t va = U32(sec + 12);
  const uint64_t raw = U32(sec + 16);
  const uint64_t pointer = U32(sec + 20);
  if (va + virtualSize > 0xFFFFFFFFu) return false;
  if (pe.fileAlignment != 0 && pointer % pe.fileAlignment != 0) return false;
  return pointer + raw <= pe.source->Size();
}

// The file offset of an RVA through the section whose raw data covers it. The raw data
// is mapped in whole pages: an RVA in the rest of the last page reads the file on.
bool RvaToOffset(const PeImage& pe, uint32_t rva, uint64_t* offset) {
  constexpr uint64_t kPage = 0x1000;
  for (size_t i = 0; i + 40 <= pe.table.size(); i += 40) {
    const uint8_t* sec = pe.table.data() + i;
    const uint64_t va = U32(sec + 12);
    const uint64_t raw = U32(sec + 16);
    const uint64_t mapped = (raw + kPage - 1) / kPage * kPage;
    if (raw != 0 && va <= rva && va + mapped > rva) {
      if (!SectionMaps(pe, sec)) return false;
      *offset = static_cast<uint64_t>(U32(sec + 20)) + (rva - va);
      return true;
    }
  }
  return false;
}

// A directory entry for id, by binary search over the id entries as the loader does;
// the entry must be a directory exactly when wantDir is set. Answers the offset it names,
// relative to the root.
bool FindEntryById(ByteSource& s, uint64_t root, uint64_t dir, uint16_t id, bool wantDir,
                   uint32_t* target) {
  uint8_t head[16];
  if (!s.ReadAt(root + dir, head, sizeof head)) return false;
  long lo = U16(head + 12);
  long hi = lo + U16(head + 14) - 1;
  while (lo <= hi) {
    long pos = (lo + hi) / 2;
    uint8_t e[8];
    if (!s.ReadAt(root + dir + 16 + 8 * static_cast<uint64_t>(pos), e, sizeof e)) return false;
    uint16_t entryId = U16(e);
    if (entryId == id) {
      uint32_t data = U32(e + 4);
      if (((data & 0x80000000u) != 0) != wantDir) return false;
      *target = data & 0x7FFFFFFFu;
      return true;
    }
    if (entryId > id)
      hi = pos - 1;
    else
      lo = pos + 1;
  }
  return false;
}

// The first entry (named ones first) that is a directory exactly when wantDir is set.
bool FindFirstEntry(ByteSource& s, uint64_t root, uint64_t dir, bool wantDir,
                    uint32_t* target) {
  uint8_t head[16];
  if (!s.ReadAt(root + dir, head, sizeof head)) return false;
  uint64_t count = static_cast<uint64_t>(U16(head + 12)) + U16(head + 14);
  uint64_t first = root + dir + 16;
  // Entries past the end of the source cannot be read: the count is cut to those present.
  uint64_t size = s.Size();
  if (first >= size) return false;
  if (count > (size - first) / 8) count = (size - first) / 8;
  std::vector<uint8_t> entries(static_cast<size_t>(count) * 8);
  if (count && !s.ReadAt(first, entries.data(), entries.size())) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t data = U32(entries.data() + i * 8 + 4);
    if (((data & 0x80000000u) != 0) == wantDir) {
      *target = data & 0x7FFFFFFFu;
      return true;
    }
  }
  return false;
}

bool FindPeVersion(ByteSource& s, const uint16_t* languages, size_t count, VersionSpot* spot) {
  uint8_t dos[64];
  if (!s.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  int32_t lfanew = static_cast<int32_t>(U32(dos + 0x3C));
  if (lfanew < 0) return false;
  const uint64_t nt = static_cast<uint64_t>(lfanew);
  uint8_t file[24];
  if (!s.ReadAt(nt, file, sizeof file) || memcmp(file, "PE\0\0", 4) != 0) return false;

  PeImage pe;
  pe.source = &s;
  pe.sectionCount = U16(file + 6);
  const uint16_t optionalSize = U16(file + 20);
  const uint64_t opt = nt + 24;
  uint16_t magic = 0;
  if (!Read16(s, opt, &magic)) return false;
  uint64_t numberAt, directories;
  if (magic == 0x10B) {
    numberAt = opt + 92;
    directories = opt + 96;
  } else if (magic == 0x20B) {
    numberAt = opt + 108;
    directories = opt + 112;
  } else {
    return false;
  }
  pe.sections = opt + optionalSize;
  if (!Read32(s, opt + 36, &pe.fileAlignment)) return false;
  // The section table, whole: a table that runs past the file's end maps nothing.
  {
    const uint64_t size = s.Size();
    const uint64_t want = static_cast<uint64_t>(pe.sectionCount) * 40;
    if (pe.sections > size || want > size - pe.sections) return false;
    pe.table.resize(static_cast<size_t>(want));
    if (want && !s.ReadAt(pe.sections, pe.table.data(), pe.table.size())) return false;
  }

  uint32_t numberOfDirs = 0, resourceRva = 0, resourceSize = 0, sizeOfHeaders = 0;
  if (!Read32(s, numberAt, &numberOfDirs) || numberOfDirs <= 2) return false;
  if (!Read32(s, directories + 16, &resourceRva) || resourceRva == 0) return false;
  if (!Read32(s, directories + 20, &resourceSize)) return false;
  if (!Read32(s, opt + 60, &sizeOfHeaders)) return false;
  // Through the section that covers it, else inside the headers, which map as they are.
  uint64_t root = 0;
  if (!RvaToOffset(pe, resourceRva, &root)) {
    if (resourceRva >= sizeOfHeaders) return false;
    root = resourceRva;
  }
  if (resourceSize < 16) return false;

  // Exactly three levels: type 16, name 1, then the language.
  uint32_t typeDir = 0, nameDir = 0, dataEntry = 0;
  if (!FindEntryById(s, root, 0, 16, true, &typeDir)) return false;
  if (!FindEntryById(s, root, typeDir, 1, true, &nameDir)) return false;
  bool found = false;
  for (size_t i = 0; i < count && !found; ++i)
    found = FindEntryById(s, root, nameDir, languages[i], false, &dataEntry);
  if (!found && !FindFirstEntry(s, root, nameDir, false, &dataEntry)) return false;

  uint8_t entry[8];
  if (!s.ReadAt(root + dataEntry, entry, sizeof entry)) return false;
  uint64_t offset = 0;
  const uint32_t dataRva = U32(entry);
  if (!RvaToOffset(pe, dataRva, &offset)) {
    if (dataRva >= sizeOfHeaders) return false;
    offset = dataRva;
  }
  const uint32_t length = U32(entry + 4);
  if (offset > s.Size() || length > s.Size() - offset) return false;
  spot->format = VersionFormat::kPe;
  spot->offset = offset;
  spot->length = length;
  return true;
}

// ---------------------------------------------------------------------------------------
// NE: the resource table of the new header.

bool FindNeVersion(ByteSource& s, VersionSpot* spot) {
  uint8_t dos[64];
  if (!s.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  int32_t lfanew = static_cast<int32_t>(U32(dos + 0x3C));
  if (lfanew < 0) return false;
  const uint64_t ne = static_cast<uint64_t>(lfanew);
  uint8_t head[64];
  if (!s.ReadAt(ne, head, sizeof head) || head[0] != 'N' || head[1] != 'E') return false;
  const uint16_t resourceTable = U16(head + 0x24);
  const uint16_t residentNames = U16(head + 0x26);
  if (residentNames <= resourceTable) return false;  // none, or a table of negative size
  std::vector<uint8_t> table(residentNames - resourceTable);
  if (!s.ReadAt(ne + resourceTable, table.data(), table.size())) return false;
  const uint8_t* p = table.data();
  const size_t size = table.size();
  if (size < 2) return false;
  const unsigned shift = U16(p) & 31;  // the x86 shift takes its count modulo 32
  size_t at = 2;
  while (true) {
    if (size - at < 2) return false;
    uint16_t type = U16(p + at);
    if (type == 0) return false;
    if (size - at < 8) return false;
    uint16_t names = U16(p + at + 2);
    if (type == 0x8010) {
      size_t name = at + 8;
      for (uint16_t i = 0; i < names; ++i, name += 12) {
        if (size - name < 12) return false;
        if (U16(p + name + 6) == 0x8001) {
          uint64_t offset = static_cast<uint64_t>(static_cast<uint32_t>(U16(p + name)) << shift);
          uint32_t length = static_cast<uint32_t>(U16(p + name + 2)) << shift;
          if (offset > s.Size()) return false;
          spot->format = VersionFormat::kNe;
          spot->offset = offset;
          // What the file holds of it.
          if (length > s.Size() - offset) length = static_cast<uint32_t>(s.Size() - offset);
          spot->length = length;
          return true;
        }
      }
      return false;
    }
    if (static_cast<size_t>(names) * 12 > size - at - 8) return false;
    at += 8 + static_cast<size_t>(names) * 12;
  }
}

}  // namespace

bool FindVersionResource(ByteSource& source, const uint16_t* languages, size_t count,
                         VersionSpot* spot) {
  *spot = VersionSpot();
  if (FindPeVersion(source, languages, count, spot)) return true;
  *spot = VersionSpot();
  if (FindNeVersion(source, spot)) return true;
  *spot = VersionSpot();
  return false;
}

uint32_t AnnouncedBlockSize(const VersionSpot& spot) {
  switch (spot.format) {
    case VersionFormat::kPe:
      if (spot.length < 6 || spot.length > 0x7FFFFFF0u) return 0;
      return spot.length * 2 + 4;
    case VersionFormat::kNe:
      if (spot.length < 52 + 4 || spot.length > 0x3FFFFFF0u) return 0;
      return (spot.length - 52) * 4;
    case VersionFormat::kNone:
      break;
  }
  return 0;
}

bool VersionResourceIsWhole(ByteSource& source, const VersionSpot& spot) {
  switch (spot.format) {
    case VersionFormat::kNe:
      return true;
    case VersionFormat::kPe: {
      // The header of a Unicode block's root node: length, value length, type.
      if (spot.length < 6) return false;
      uint16_t rootLength = 0;
      if (!Read16(source, spot.offset, &rootLength)) return false;
      return rootLength <= spot.length;
    }
    case VersionFormat::kNone:
      break;
  }
  return false;
}

}  // namespace tav
