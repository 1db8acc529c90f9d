// The tree's --sort and --reverse: applied to a copy of the plug-in's tree, which stays as
// the plug-in made it.
#pragma once
#include <string>
#include <vector>

class CInfoItem;

// The --sort keys, in the order --help lists them.
const std::vector<std::string>& TreeSortKeys();

// A copy of the tree, every item with its name, value, attribute word and children, made
// without recursion; the caller owns it.
CInfoItem* CopyWholeTree(const CInfoItem& root);

// Orders the children of every item of the tree: by the sort key ("" leaves the order),
// then reversed when reverse is set.
void OrderTree(CInfoItem& root, const std::string& sort, bool reverse);
