// The tree's --section and --value (parts of the plug-in's tree chosen by key,
// resources/item_keys.txt), --sanitize and --lang en (a copy of the tree changed by key).
#pragma once
#include <string>
#include <vector>

class CInfoItem;

// A new tree (the caller owns it): the root's name, value and attribute word, and as its
// children a copy of every item whose key is one of keys, with everything under it, in
// tree order (an item under a chosen one comes with it). The root itself chosen: a copy of
// the whole tree.
CInfoItem* SelectSections(const CInfoItem& root, const std::vector<std::string>& keys);

// The keys of a --value path: "serial_number" or keys joined by dots
// ("motherboard_information.serial_number").
std::vector<std::string> SplitValuePath(const std::string& path);

// The first item in tree order whose key is the path's last and whose parents, nearest
// first, have the keys before it; null when there is none. Walks without recursion.
const CInfoItem* FindByPath(const CInfoItem& root, const std::vector<std::string>& path);

// The mark --sanitize puts in place of a value.
extern const char kSanitizedMark[];
// --sanitize: the values that tell who or which machine it is (serial numbers, UUIDs,
// asset numbers and tags, user names, phone numbers, locations) become kSanitizedMark;
// a value the library could not obtain or that is not set stays.
void SanitizeTree(CInfoItem& root);
// --lang en: every name that is a label's text becomes the label's English text, and so
// do the library's texts for missing values.
void UseEnglishNames(CInfoItem& root);
