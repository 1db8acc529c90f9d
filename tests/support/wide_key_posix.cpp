// The store's names are ANSI texts: there is no key the ANSI calls cannot spell.
#include "tests/support/wide_key.h"

KeyOutsideCodePage::KeyOutsideCodePage(HKEY parent) : parent_(parent) {}
KeyOutsideCodePage::~KeyOutsideCodePage() {}
bool KeyOutsideCodePage::Exists() const { return false; }
