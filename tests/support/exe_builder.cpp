/*
 * Assembles PE and NE files and version blocks as byte strings, with Put16 and Put32 growing a
 * string to reach the offset they write. A version block grows from the leaves up: each node is
 * finished, length included, before its parent takes it in. BuildPe and BuildNe take finished
 * blocks, reserve room for their tables, then append the data so that it lands where the recorded
 * offsets say.
 */
#include "tests/support/exe_builder.h"

#include <algorithm>

namespace {

// Only grows, never cuts, so a header field can be patched after later bytes were added.
void Ensure(std::string& b, size_t size) {
  if (b.size() < size) b.resize(size, '\0');
}

void Align4(std::string& b) {
  while (b.size() % 4) b.push_back('\0');
}

// UTF-8 to UTF-16 code units (no validation: the tests hand in valid texts).
std::vector<uint16_t> Utf16(const std::string& s) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if (c < 0xE0) {
      cp = c & 0x1F;
      n = 2;
    } else if (c < 0xF0) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    // The bound on i + k keeps a text that ends inside a character from being read past its end.
    for (int k = 1; k < n && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    // Above the 16-bit range a surrogate pair is needed: U+1F600 leaves 0xF600, giving 0xD83D and
    // 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<uint16_t>(cp));
    }
  }
  return out;
}

// A node: header, key, value, children; its length written at the end.
struct NodeWriter {
  bool unicode;
  // Padding is counted from the node's own start, which holds in the finished block because each
  // child begins at a multiple of 4 in its parent. The caller passes valueLength because its unit
  // varies: UTF-16 units for Unicode text, bytes for binary values and ANSI text.
  std::string Node(const std::string& key, const std::string& value, uint16_t valueLength,
                   bool text, const std::vector<std::string>& children) {
    std::string b(unicode ? 6 : 4, '\0');
    if (unicode) {
      Put16(b, 4, text ? 1 : 0);
      for (uint16_t u : Utf16(key)) {
        b.push_back(static_cast<char>(u & 0xFF));
        b.push_back(static_cast<char>(u >> 8));
      }
      b.append(2, '\0');
    } else {
      b += key;
      b.push_back('\0');
    }
    // For the Unicode key VS_VERSION_INFO, 6 + 30 + 2 = 38 bytes, so the value starts at 40.
    Align4(b);
    b += value;
    Put16(b, 2, valueLength);
    for (const std::string& child : children) {
      // Padding comes before a child and never after the last, so the node's length stops at its
      // last real byte.
      Align4(b);
      b += child;
    }
    // The length covers header, padding and children, so it is known only now; it has 16 bits,
    // which limits a node to 65535 bytes.
    Put16(b, 0, static_cast<uint16_t>(b.size()));
    return b;
  }
  std::string Text(const std::string& key, const std::string& utf8) {
    if (!unicode) {
      return Node(key, utf8 + std::string(1, '\0'), static_cast<uint16_t>(utf8.size() + 1),
                  true, {});
    }
    std::string v;
    std::vector<uint16_t> units = Utf16(utf8);
    units.push_back(0);
    for (uint16_t u : units) {
      v.push_back(static_cast<char>(u & 0xFF));
      v.push_back(static_cast<char>(u >> 8));
    }
    // The terminator counts: "ab" is 6 bytes here, but its value length is 3.
    return Node(key, v, static_cast<uint16_t>(units.size()), true, {});
  }
};

}  // namespace

void Put16(std::string& b, size_t at, uint16_t v) {
  Ensure(b, at + 2);
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, size_t at, uint32_t v) {
  Ensure(b, at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string BuildVersionBlock(const VersionBlockFields& layout, bool unicode) {
  NodeWriter w{unicode};
  std::string fixed;
  Put32(fixed, 0, 0xFEEF04BD);
  Put32(fixed, 4, 0x00010000);
  Put32(fixed, 8, layout.fileMS);
  Put32(fixed, 12, layout.fileLS);
  Put32(fixed, 16, layout.productMS);
  Put32(fixed, 20, layout.productLS);
  Put32(fixed, 24, 0x3F);
  Put32(fixed, 32, 0x40004);
  Put32(fixed, 36, 2);
  // Offset 28 and offsets 40 to 51 stay zero; the total must equal the 52 passed as the root's
  // value length.
  Ensure(fixed, 52);
  std::vector<std::string> tables;
  for (const VersionStringTable& t : layout.tables) {
    std::vector<std::string> values;
    for (const auto& kv : t.values) values.push_back(w.Text(kv.first, kv.second));
    tables.push_back(w.Node(t.key, std::string(), 0, true, values));
  }
  std::vector<std::string> top;
  if (!tables.empty()) top.push_back(w.Node("StringFileInfo", std::string(), 0, true, tables));
  if (layout.withTranslation) {
    std::string value(layout.translation.begin(), layout.translation.end());
    std::string translation =
        w.Node("Translation", value, static_cast<uint16_t>(value.size()), false, {});
    top.push_back(w.Node("VarFileInfo", std::string(), 0, true, {translation}));
  }
  return w.Node("VS_VERSION_INFO", fixed, 52, false, top);
}

std::string BuildPe(const PeLayout& layout) {
  const uint32_t kNt = 0x80;
  const uint16_t optionalSize = layout.pe64 ? 240 : 224;
  // The 4-byte signature and 20-byte file header come before the optional header, so a 32-bit
  // image has its section table at 0x178.
  const uint32_t sectionTable = kNt + 24 + optionalSize;
  const uint32_t kRaw = 0x400, kRva = 0x1000;

  // The resource section: root (type 16) -> name 1 -> languages -> data entries -> data.
  const size_t languages = layout.versions.size();
  std::string rsrc;
  const uint32_t rootDir = 0, typeDir = 24, nameDir = 48;
  // A directory is 16 bytes plus 8 per entry. With one language the data entry is at 72 and the
  // data starts at 88.
  const uint32_t dataEntries = nameDir + 16 + 8 * static_cast<uint32_t>(languages);
  uint32_t dataAt = dataEntries + 16 * static_cast<uint32_t>(languages);
  Put16(rsrc, rootDir + 14, 1);
  Put32(rsrc, rootDir + 16, 16);
  // The high bit marks an offset to another directory; the language entries below leave it clear
  // because they lead to data entries.
  Put32(rsrc, rootDir + 20, 0x80000000u | typeDir);
  Put16(rsrc, typeDir + 14, 1);
  Put32(rsrc, typeDir + 16, 1);
  Put32(rsrc, typeDir + 20, 0x80000000u | nameDir);
  Put16(rsrc, nameDir + 14, static_cast<uint16_t>(languages));
  for (size_t i = 0; i < languages; ++i) {
    const uint32_t entry = dataEntries + 16 * static_cast<uint32_t>(i);
    Put32(rsrc, nameDir + 16 + 8 * static_cast<uint32_t>(i), layout.versions[i].first);
    Put32(rsrc, nameDir + 20 + 8 * static_cast<uint32_t>(i), entry);
    dataAt = (dataAt + 3) & ~3u;
    // Directory offsets count from the section's start, but a data entry holds an image address:
    // data at 88 is recorded as 0x1058.
    Put32(rsrc, entry, kRva + dataAt);
    Put32(rsrc, entry + 4, static_cast<uint32_t>(layout.versions[i].second.size()));
    // On the first pass this also reserves the entries of all later languages, so the data cannot
    // overlap them.
    Ensure(rsrc, dataAt);
    rsrc.replace(dataAt, layout.versions[i].second.size(), layout.versions[i].second);
    dataAt += static_cast<uint32_t>(layout.versions[i].second.size());
  }
  Ensure(rsrc, (rsrc.size() + 0x1FF) & ~static_cast<size_t>(0x1FF));
  if (rsrc.empty()) rsrc.assign(0x200, '\0');

  // The headers fill exactly kRaw bytes, so the section appended at the end begins at its recorded
  // file offset.
  std::string b = DosHeader(kNt, std::string(kRaw - 0x40, '\0'));
  b.replace(kNt, 4, std::string("PE\0\0", 4));
  Put16(b, kNt + 4, layout.pe64 ? 0x8664 : 0x14C);
  Put16(b, kNt + 6, 1);
  Put32(b, kNt + 8, layout.timeStamp);
  Put16(b, kNt + 20, optionalSize);
  Put16(b, kNt + 22, layout.pe64 ? 0x2022 : 0x2102);
  const uint32_t opt = kNt + 24;
  Put16(b, opt, layout.pe64 ? 0x20B : 0x10B);
  Put32(b, opt + 32, 0x1000);  // section alignment
  Put32(b, opt + 36, 0x200);   // file alignment
  Put32(b, opt + 56, kRva + static_cast<uint32_t>(rsrc.size()));  // size of image
  Put32(b, opt + 60, kRaw);    // size of headers
  Put32(b, opt + 64, layout.checksum);
  Put16(b, opt + 68, 2);
  // The 64-bit header has four stack and heap sizes of 8 bytes instead of 4, which moves the
  // directories 16 bytes further on.
  const uint32_t dirs = layout.pe64 ? opt + 112 : opt + 96;
  Put32(b, layout.pe64 ? opt + 108 : opt + 92, 16);
  // Resources are directory 2, at 2 * 8 = 16. Without versions the section is still written, but
  // this entry stays zero.
  if (languages) {
    Put32(b, dirs + 16, kRva);
    Put32(b, dirs + 20, static_cast<uint32_t>(rsrc.size()));
  }
  b.replace(sectionTable, 8, std::string(".rsrc\0\0\0", 8));
  Put32(b, sectionTable + 8, static_cast<uint32_t>(rsrc.size()));
  Put32(b, sectionTable + 12, kRva);
  Put32(b, sectionTable + 16, static_cast<uint32_t>(rsrc.size()));
  Put32(b, sectionTable + 20, kRaw);
  Put32(b, sectionTable + 36, 0x40000040);
  b += rsrc;
  return b;
}

std::string DosHeader(uint32_t newHeader, const std::string& rest) {
  std::string b(0x40, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, newHeader);
  return b + rest;
}

std::string BuildNe(const std::string& block, const NeLayout& layout) {
  const uint32_t kNe = 0x80;
  const unsigned shift = layout.alignShift;
  const uint32_t unit = 1u << shift;
  // Rounds up to whole alignment units: with shift 4, 100 bytes take 7 units, or 112 bytes.
  auto units = [&](size_t bytes) { return static_cast<uint16_t>((bytes + unit - 1) >> shift); };
  struct Resource {
    uint16_t id;
    std::string bytes;
  };
  struct Type {
    uint16_t id;
    std::vector<Resource> names;
  };
  std::vector<Type> types;
  // The letter advances across all types, so each of these resources has different contents.
  char filler = 'a';
  for (const auto& t : layout.typesBefore) {
    Type type{t.first, {}};
    for (uint16_t i = 0; i < t.second; ++i)
      type.names.push_back({static_cast<uint16_t>(0x8001 + i), std::string(unit, filler++)});
    types.push_back(type);
  }
  Type version{0x8010, {}};
  for (uint16_t i = 0; i < layout.versionNamesBefore; ++i)
    version.names.push_back({static_cast<uint16_t>(0x8002 + i), layout.decoy});
  // The real block comes after the decoys, so a reader that takes the first version name gets the
  // wrong one.
  version.names.push_back({0x8001, block});
  types.push_back(version);

  // The resource table right after the header: shift, the types with their names, the end.
  size_t tableSize = 2 + 2;
  for (const Type& t : types) tableSize += 8 + 12 * t.names.size();
  const uint16_t table = 64;
  // The table takes at least 64 bytes, matching the padding applied to res below.
  const uint32_t tableEnd = kNe + table + static_cast<uint32_t>(std::max<size_t>(tableSize, 64));
  uint32_t data = (tableEnd + unit - 1) / unit * unit;
  std::string res;
  Put16(res, 0, static_cast<uint16_t>(shift));
  size_t at = 2;
  std::string body;  // the resources' bytes, from data on
  for (const Type& t : types) {
    Put16(res, at, t.id);
    Put16(res, at + 2, static_cast<uint16_t>(t.names.size()));
    at += 8;
    for (const Resource& r : t.names) {
      const uint32_t offset = data + static_cast<uint32_t>(body.size());
      // The shift loses nothing because data and body are both whole units here: offset 256 with
      // shift 4 is stored as 16. The result must fit in 16 bits.
      Put16(res, at, static_cast<uint16_t>(offset >> shift));
      Put16(res, at + 2, units(r.bytes.size()));
      Put16(res, at + 4, 0x30);
      Put16(res, at + 6, r.id);
      at += 12;
      body += r.bytes;
      body.resize(static_cast<size_t>(units(body.size())) << shift, '\0');
    }
  }
  Put16(res, at, 0);  // end of the types
  Ensure(res, 64);
  std::string head(64, '\0');
  head[0] = 'N';
  head[1] = 'E';
  Put16(head, 0x24, table);
  // Both table offsets count from the NE header, unlike the resource offsets, which count from the
  // start of the file.
  Put16(head, 0x26, static_cast<uint16_t>(table + res.size()));
  std::string b = DosHeader(kNe, std::string(kNe - 0x40, '\0'));
  b += head;
  b += res;
  // Fills the gap up to the aligned data start; without it the recorded offsets would point past
  // their resources.
  Ensure(b, data);
  return b + body;
}

std::string BuildNe(const std::string& block, unsigned alignShift) {
  NeLayout layout;
  layout.alignShift = alignShift;
  return BuildNe(block, layout);
}
