// Inside the log library: the catalogue's byte image and the pieces the writer, the storage and
// the test resets share. Not for callers outside src/log/.
#pragma once

#include <array>
#include <cstdint>

#include "log/log.h"

constexpr int BlockBytes = MessageCount * RecordBytes;  // 3,744: Dutch at 3,744, German at 7,488
using CatalogueImage = std::array<uint8_t, 3 * BlockBytes>;

extern const CatalogueImage InitialCatalogue;  // the catalogue as the program starts
extern CatalogueImage MessageCatalogue;        // the live, writable catalogue

// Block offset of a language: Dutch 3,744, German 7,488, English (any other value) 0.
inline uint32_t LanguageBlockOffset(uint32_t language) {
  if (language == LanguageDutch) return BlockBytes;
  if (language == LanguageGerman) return 2 * BlockBytes;
  return 0;
}

// Calls the installed repaint of the main window's log tail, if any.
void RepaintLogTail();

// Logs "Write to disk fails" once after the disk log failed; the writer calls it when the line (or
// the dump) that met the failure is done, since a line written meanwhile would be dropped.
void LogStorageFailure();

// Each part of the log puts its own state back to program start (used by the test reset).
void ResetCatalogueState();
void ResetWriterState();
void ResetStorageState();
void ResetReportState();
