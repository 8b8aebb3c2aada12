// Console output: formatted text to standard output and standard error.
#pragma once

// Writes formatted text to standard output and flushes it; returns the count written.
int OVPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a format with exactly one string to standard output, without flushing.
int OVPrintf(const char* format, char* text);

// Writes formatted text to standard error and flushes it; returns the count written.
int OVErrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
