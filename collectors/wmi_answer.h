// Reading the answer trees of host entry 4 (WMI queries).
//
// An answer tree's root holds one instance node (kind 0x0400) per WMI object; an instance
// holds its properties (kind 0x0800, value as text, "<null>" for a null value) and list
// properties (kind 0x1000, the elements each between double quotes). The kind of a node is
// its attribute word masked with 0xFF00; children of any other kind are passed over by the
// lookups. Names are compared byte by byte, case-sensitive; positions count from 0.
// Every lookup answers nothing (null or the empty text) for a null node.
#pragma once
#include <cstdint>
#include <string>

class CInfoItem;

// The n-th child of the kind, counting only children of that kind; null when fewer.
CInfoItem* GetNthChildOfKind(const CInfoItem* node, int n, uint32_t kind);
CInfoItem* GetNthInstance(const CInfoItem* node, int n);
CInfoItem* GetNthProperty(const CInfoItem* node, int n);
CInfoItem* GetNthListProperty(const CInfoItem* node, int n);

// The first child of the kind whose name equals the name; null when none.
CInfoItem* FindChildOfKind(const CInfoItem* node, const std::string& name, uint32_t kind);
CInfoItem* FindInstance(const CInfoItem* node, const std::string& name);
CInfoItem* FindProperty(const CInfoItem* node, const std::string& name);
CInfoItem* FindListProperty(const CInfoItem* node, const std::string& name);

// The value of the first child of the kind with the name, with one pair of enclosing
// double quotes removed and then leading and trailing white space; "" when none.
std::string GetChildText(const CInfoItem* node, const std::string& name, uint32_t kind);
std::string GetPropertyText(const CInfoItem* node, const std::string& name);
std::string GetInstanceText(const CInfoItem* node, const std::string& name);

// The first element of the list property: the bytes between the first and second double
// quote of its value (double-byte characters stepped over whole), at most 1023 bytes (cut
// before a character that would not fit whole); "" without a complete pair. The value's enclosing quotes are not removed first: they are
// the first element's opening quote and the last element's closing one.
std::string GetListPropertyFirst(const CInfoItem* node, const std::string& name);

// The property's text up to its first blank, read as a decimal number with an optional
// sign up to the first byte that is not a digit; 0 for an empty text. A number beyond the
// 32-bit signed range saturates at INT32_MAX or INT32_MIN. Logs "Get WMI Query Value
// DWORD" and "Return".
int32_t GetWMIQueryValueDWORD(const CInfoItem* node, const std::string& name);

// The i-th child of any kind; null when there is none.
CInfoItem* GetChildAt(const CInfoItem* node, int i);

// Removes every child that is not an instance, emptying and destroying it with its
// descendants; answers the number of children left.
int PruneToInstances(CInfoItem* node);
