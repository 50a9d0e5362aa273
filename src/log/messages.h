// The catalogue messages that the program writes, by name. A name says what the English text says;
// the number is the message's place in every language block (see catalogue_data.cpp).
#pragma once

#include <cstdint>

// Dumps and the log itself.
constexpr uint8_t MsgDump = 1;                    // flag 0x20: a decimal field dump
constexpr uint8_t MsgWriteToDiskFails = 6;        // "Write to disk fails", the system's error number
constexpr uint8_t MsgDiskLoggingFails = 11;       // "Disk-logging fails"
constexpr uint8_t MsgStorageLoggingEnabled = 12;  // "Storage logging enabeled"
constexpr uint8_t MsgLoggingDisabled = 13;        // "Logging disabled", the file's last line
constexpr uint8_t MsgDiskLoggingEnabled = 14;     // "Disk logging enabeled"

// Start-up, language and cancel.
constexpr uint8_t MsgProgramVersion = 15;        // "Quadrel Program Version 3.0"
constexpr uint8_t MsgChangeLanguage = 16;        // "Change language in English", per language
constexpr uint8_t MsgDate = 17;                  // flag 0x40: the date line
constexpr uint8_t MsgCalculationCancelled = 18;  // "Calculation cancelled"
constexpr uint8_t MsgFieldTruncated = 19;        // "Zel fld truncated; too large to report"
constexpr uint8_t MsgSetLanguage = 54;           // "Set language to English"

// The processor report.
constexpr uint8_t MsgVendorId = 20;              // "   Vendor ID ="
constexpr uint8_t MsgProcessorType = 21;         // "   Processor Type ="
constexpr uint8_t MsgProcessorFamily = 22;       // "   Processor Family ="
constexpr uint8_t MsgProcessorModel = 23;        // "   Processor Model  ="
constexpr uint8_t MsgSteppingId = 24;            // "   Stepping ID ="
constexpr uint8_t MsgProcessorInformation = 25;  // "Processor information:"
constexpr uint8_t MsgCpuidNotSupported = 38;     // "CPUID instruction not supported"

// The cycle lines (flag 0x10, a 64-bit count; the size slot is refilled before each line).
constexpr uint8_t MsgClassicCycles = 26;    // "Input  xxx.xxx.xxx bits ClassicCycles:"
constexpr uint8_t MsgSsaCycles = 27;        // "Input  xxx.xxx.xxx bits     SSACycles:"
constexpr uint8_t MsgKaratsubaCycles = 28;  // "Input  xxx.xxx.xxx bits   KaratCycles:"
constexpr uint8_t MsgToom3Cycles = 29;      // "Input  xxx.xxx.xxx bits    ToomCycles:"

// The separator line between blocks of the log.
constexpr uint8_t MsgSeparator = 31;  // "--------------------------------------"

// Comparisons.
constexpr uint8_t MsgToom3NotEqual = 37;        // "Product Stoom NOT EQUAL Classic"
constexpr uint8_t MsgKaratsubaNotEqual = 40;    // "Product Karat NOT EQUAL Classic"
constexpr uint8_t MsgSsaNotEqual = 42;          // "Product SSA NOT EQUAL  Product Classic"
constexpr uint8_t MsgInsufficientStorage = 81;  // "Insufficient storage, calculation end"

// Action headers.
constexpr uint8_t MsgAction1 = 48;  // "Action 1:"
constexpr uint8_t MsgAction2 = 49;
constexpr uint8_t MsgAction3 = 50;
constexpr uint8_t MsgAction4 = 51;
constexpr uint8_t MsgAction5 = 52;
constexpr uint8_t MsgAction6 = 53;  // also written, with its value, for an SSA shift out of range
constexpr uint8_t MsgAction7 = 62;
constexpr uint8_t MsgTestSingleOne = 90;      // "Test 4 algorithms with one 1 rest zero"
constexpr uint8_t MsgTestAllOnes = 91;        // "Test 4 algorithms with all ones input"
constexpr uint8_t MsgTestRandom = 92;         // "Test 4 algorithms with random input"
constexpr uint8_t MsgTestMidsizeRandom = 93;  // "Test 4 algorithms midsize input random"
constexpr uint8_t MsgInputRandomPrng = 60;    // "Input random generated via PRNG"
constexpr uint8_t MsgTestOptimalK = 94;       // "Test SSA with optimal value of k & Sel"
constexpr uint8_t MsgTestAcyclic = 59;        // "Test SSA C++ acyclic convolution"
constexpr uint8_t MsgTestNegacyclic = 82;     // "Test SSA C++ negacyclic convolution"

// The demonstrations' parameter block.
constexpr uint8_t MsgInputBits = 64;         // "Input (# bits)"
constexpr uint8_t MsgK = 65;                 // "k ="
constexpr uint8_t MsgElementCount = 66;      // "D (number of elements in container) ="
constexpr uint8_t MsgElementBits = 69;       // "Element size (# bits) ="
constexpr uint8_t MsgRootOfUnity = 70;       // "root of unity in exponent for 2 (g) ="
constexpr uint8_t MsgStartContentBits = 71;  // "Start-content (# bits) per element ="

// Extension messages, after the three language blocks: a '#' in the text stands for a count
// (LogWriterCount); 97 stands in a dump's place (LogWriterDumpNote).
constexpr uint8_t MsgSsaThreads = 96;      // "SSA runs on # threads"
constexpr uint8_t MsgDumpNotShown = 97;    // "not shown: insufficient storage"
constexpr uint8_t MsgSsaThreadsFrom = 98;  // "SSA on threads from # bits": the smallest size they work on
