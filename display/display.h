// Services of the item tree that need the text codec: the deep copy (whose member form
// CInfoItem::CopyItemTree is defined here too), and the display texts and text report of
// CInfoItem::GetDisplayTexts and CInfoItem::RenderLines, defined in this folder.
#pragma once

class CInfoItem;

// A deep copy owned by the caller (null for null). An item with no name, no value and
// exactly one child is not copied itself: its child's copy stands in its place. Names and
// values are cut to 1023 bytes, before a double-byte character that would not fit whole. Works without recursion at any depth.
CInfoItem* CopyItemTree(const CInfoItem* item);
