// Record lookup in the message catalogue and the current language.
#include <cstring>

#include "log/log_internal.h"

uint32_t CurrentLanguage = LanguageEnglish;

uint8_t* CatalogueRecord(uint32_t language, uint32_t message) {
  if (message >= static_cast<uint32_t>(ExtensionMessageFirst) &&
      message < static_cast<uint32_t>(ExtensionMessageFirst + ExtensionMessageCount)) {
    // Extension blocks stand in the order English, Dutch, German: message 97 in German lies at
    // ExtensionOffset + 2 * ExtensionBlockBytes + 39.
    const uint32_t block = language == LanguageDutch ? 1 : language == LanguageGerman ? 2 : 0;
    return MessageCatalogue.data() + ExtensionOffset + block * ExtensionBlockBytes +
           (message - ExtensionMessageFirst) * RecordBytes;
  }
  if (message >= static_cast<uint32_t>(MessageCount)) return nullptr;
  return MessageCatalogue.data() + LanguageBlockOffset(language) + message * RecordBytes;
}

void SetLanguage(uint32_t language) {
  CurrentLanguage = language;
  // Any value but 131 gives the point, even one the extension lookup reads as English.
  GroupSeparator = language == LanguageEnglish ? ',' : '.';
}

// Undoes whatever was written in place through the pointers CatalogueRecord hands out.
void ResetCatalogueState() {
  MessageCatalogue = InitialCatalogue;
  CurrentLanguage = LanguageEnglish;
}
