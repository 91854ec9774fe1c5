#pragma once
// The exported number-text functions of the analysis library, for programs that bind them by name.
// Every writer takes the capacity of its destination: lsprintf/lvsprintf write at most `capacity` bytes
// (terminator included) and return -1 when the text does not fit; in lsscanf/lvsscanf every "s", "c" and
// "[" destination is followed by its capacity (a size_t), and a field that does not fit fails.
#include <cstdarg>
#include <cstddef>

#define ORVALIS_ANALYSIS_EXPORT __attribute__((visibility("default")))

extern "C" {
ORVALIS_ANALYSIS_EXPORT double latof(const char* text, int forceDot);
ORVALIS_ANALYSIS_EXPORT int latoi(const char* text);
ORVALIS_ANALYSIS_EXPORT int latol(const char* text);
ORVALIS_ANALYSIS_EXPORT char* lstrlower(char* text);
ORVALIS_ANALYSIS_EXPORT int lsprintf(char* destination, size_t capacity, const char* format, ...);
ORVALIS_ANALYSIS_EXPORT int lvsprintf(char* destination, size_t capacity, const char* format, va_list args);
ORVALIS_ANALYSIS_EXPORT int lsscanf(const char* source, const char* format, ...);
ORVALIS_ANALYSIS_EXPORT int lvsscanf(const char* source, const char* format, va_list args);
}
