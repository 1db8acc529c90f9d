// Hexadecimal and decimal numbers in NUL-terminated texts.
#pragma once
#include <cstdint>

// Exactly two hexadecimal digits, either case: 16 * first + second, a byte that is no
// digit counting as 0. Any other length answers 0.
uint8_t HexToByte(const char* text);
// Up to four digits (shorter texts get "0" in front); a longer text answers 0.
uint16_t HexToWord(const char* text);
// Up to eight digits, the first pair the most significant byte; a longer text answers 0.
uint32_t HexToDWord(const char* text);
// The byte of each pair of digits (an odd count gets a "0" in front) into the buffer; the
// number of bytes written, or -1, writing nothing, when they do not fit in size bytes.
int HexToBytes(const char* text, uint8_t* buffer, int size);
// Exactly eight digits: the value's four bytes, least significant first. Any other length
// writes nothing.
void HexToDWordBytes(const char* text, uint8_t* bytes);
// "0x" and up to eight hexadecimal digits (the 32 bits as they are), or a decimal number:
// leading white space, an optional sign, digits up to the first other character, held at
// the bounds of a 32-bit int when it is larger. 0 without a digit.
int32_t ParseNumber(const char* text);
