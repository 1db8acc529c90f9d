// Surveys of the system's code page 932 services over every character. The same code runs
// on both builds: under Wine it asks the real system and records reference tables
// (tests/tools/cp932_reference writes them to tests/data/), natively it asks the POSIX
// layer, and the tests compare the two.
#pragma once
#include <string>

// CharUpperBuffA on every byte alone and on every lead byte with every trail byte: one
// line per run of inputs that change, "FIRST[-LAST] RESULT[ RET]" in hexadecimal, RESULT
// "=" for bytes left as they were, RET only when the answer is not the input's length.
std::string Cp932UpperSurvey();
// Checksums of MultiByteToWideChar over every byte alone ("MB --") and over each lead
// byte with every trail byte ("MB LL"), and of WideCharToMultiByte over each block of
// 256 UTF-16 code units ("WC HH"): one line each.
std::string Cp932ConversionSums();
// The characters outside the code page that WideCharToMultiByte maps without the default
// character: "UUUU CODE" lines, the best-fit table.
std::string Cp932BestFitSurvey();
// Full listings of the two directions, for finding a difference that a checksum shows.
std::string Cp932DecodeListing();
std::string Cp932EncodeListing();
