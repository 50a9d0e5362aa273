// Messages and the log: the three-language message catalogue, the log writer, log storage in memory
// and on disk, the processor report and decimal field dumps.
//
// Every line of the log comes from one catalogue message and one value; texts are Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "log/messages.h"

// Languages are the menu command numbers of the language entries.
constexpr uint32_t LanguageDutch = 130;
constexpr uint32_t LanguageEnglish = 131;
constexpr uint32_t LanguageGerman = 132;

extern uint32_t CurrentLanguage;  // 131 at start; any value other than 130 or 132 reads English
extern char GroupSeparator;       // ',' while English, '.' while Dutch or German

// Sets CurrentLanguage and, with it, GroupSeparator (',' for English, '.' otherwise). The program
// changes language only through here (the shell adds the menu of the new language).
void SetLanguage(uint32_t language);

// Catalogue ----------------------------------------------------------------------------------------

constexpr int MessageCount = 96;
constexpr int RecordBytes = 39;  // flag byte + 38 text characters
constexpr int TextChars = 38;

// The writable 39-byte record of a message in a language block (130, 131 or 132; other values read
// English). Templates are filled in place through this pointer: text position p is byte p + 1.
// Messages from ExtensionMessageFirst on live in the extension block after the three language
// blocks; nullptr for any other number.
uint8_t* CatalogueRecord(uint32_t language, uint32_t message);

// Extension messages (their names in messages.h): a text in which '#' stands for a count, written
// by LogWriterCount, or the note of a dump that cannot be shown (LogWriterDumpNote).
constexpr int ExtensionMessageFirst = 96;
constexpr int ExtensionMessageCount = 3;

// Writer ---------------------------------------------------------------------------------------------

constexpr int LogLineBytes = 82;  // 80 characters, CR, LF

// Writes one line (or, for a dump, several) from a message number and a value; cycle messages read
// value and valueHigh as one unsigned 64-bit count. A call made while the writer is busy is dropped.
void LogWriter(uint8_t message, uint32_t value, uint32_t valueHigh = 0);

// Writes one line of an extension message: the time, then the text with its '#' replaced by the
// value in decimal, grouped in threes with the current separator. Dropped when the writer is busy or the number is no extension message.
void LogWriterCount(uint8_t message, uint32_t value);

// Writes a dump message (flag 0x20, message 1) with its DumpText: a 32-bit count c followed by c
// characters holding a decimal number right-aligned after at least one space. The pointer is an
// argument of its own since it does not fit the 32-bit value. Lines as LogWriter; dropped when busy.
void LogWriterDump(uint8_t message, const uint32_t* dumpText);

// Writes the label line of a dump message (message 1, its label in the English record) without its
// number: the text of noteMessage, an extension message in the current language, stands where the
// number would, laid out as a number of that length would be. Dropped when busy.
void LogWriterDumpNote(uint8_t message, uint8_t noteMessage);

// The 13-character grouped decimal field of an unsigned 32-bit number, with the current separator.
void GroupedNumberField(uint32_t value, char out[13]);

// Field dump: logs a ZelField in decimal under a label (the text before its first '%'). When the
// storage for the conversion is refused, the label line says so in place of the number.
void DumpField(const char* label, uint32_t* field);

// Bytes of the DumpText for a field of `limbs` limbs (cut to 3,355,000): its count word and text.
uint32_t DumpTextBytes(uint32_t limbs);

// Storage ----------------------------------------------------------------------------------------------

void RequestMemoryLogging();
void RequestDiskLogging();
void StartLogging();
void StoreLogLine(const uint8_t line[LogLineBytes]);
void EndLogging();

// Read access to the memory ring, for the viewers and for tests.
constexpr uint32_t MemoryLogBytes = 1048576;
constexpr uint32_t MemoryLogSlots = 12786;
// The write offset goes back to 0 once advancing it reaches this (1 MiB - 164 = 1,048,412).
constexpr uint32_t MemoryLogWrapLimit = MemoryLogBytes - 2 * LogLineBytes;
const uint8_t* MemoryLogArea();  // nullptr before StartLogging obtained it / after EndLogging
uint32_t MemoryLogWriteOffset();
bool MemoryLogWrapped();
uint32_t MemoryLogLineCount();
bool DiskLogOpen();
// The name of the first disk log, in place of the minute's MMDDhhmm.LOG (the program's --log
// option); it is created new by the same rule, and a later disk log takes the minute's name again.
// nullptr or "": the minute's name.
void SetFirstDiskLogName(const char* name);
// A disk log that went wrong: the file's name and the system's error number.
struct DiskLogFailure {
  std::string fileName;
  int error = 0;
};
// The last failed write of a disk log (the log was cut back to whole lines and closed then). False
// while no write has failed.
bool DiskLogFailed(DiskLogFailure* failure);
// The last disk log that could not be created (it exists, is a directory, its directory is missing or
// not writable). False while every creation succeeded; a later success does not clear it.
bool DiskLogNotMade(DiskLogFailure* failure);
// The name of the open disk log, or of the last one opened after it closed; "" before any.
const std::string& DiskLogName();

// Every line as it is stored, for the headless echo; called whether or not the memory ring is held.
using LogLineHook = void (*)(const uint8_t line[LogLineBytes]);
void SetLogLineHook(LogLineHook hook);

// For a second end signal: writes the last line "Logging disabled" to an open disk log at once and
// does nothing else, unless the file holds half a line just then (a short write being continued). The line is
// made ready in advance, as each line is stored, in the language of that line and with its time. Safe inside
// a signal handler.
void WriteLastLogLineAtOnce();

// The repaint of the main window's log tail after every stored line; installed by the viewers.
// It is called after every stored line even when no memory area is held (MemoryLogArea() nullptr).
using LogRepaintHook = void (*)();
void SetLogRepaintHook(LogRepaintHook hook);

// Processor report --------------------------------------------------------------------------------------

// Logs the processor block (CPUID through the seam of base/cpuid.h) and the cycles per second,
// measured between two changes of the clock's second: it waits 1 to 2 s, and a test clock must
// let its second move on or the wait does not end.
void ReportProcessor();
