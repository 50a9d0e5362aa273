// The catalogue's layout and the places where its three blocks differ on purpose.
#include <cstring>
#include <utility>

#include "log_fixture.h"

namespace logtest {
namespace {

// Skips the flag byte at offset 0 and copies the 38 text bytes. The length has to be given because
// a record is 39 bytes with no terminator, so a read up to a zero byte would run into the next
// record. The message must exist: past the extension block CatalogueRecord returns null, which is
// not checked here.
std::string Text(uint32_t language, uint32_t message) {
  return std::string(reinterpret_cast<const char*>(CatalogueRecord(language, message)) + 1, 38);
}
// Fills to the record's fixed text width, so "Date" gets 34 spaces. The text may have at most 38
// characters: the subtraction is unsigned, and a longer text would wrap to a huge count and make
// std::string throw.
std::string Padded(const std::string& text) {
  return text + std::string(38 - text.size(), ' ');
}

// Pins the byte offsets. A block is 96 records of 39 bytes, 3,744 in all, and the blocks follow in
// the order English, Dutch, German. Record 95 starts at 3,705 and ends where the Dutch block
// begins.
TEST_F(LogTest, BlocksAreLaidOutOneAfterTheOther) {
  const uint8_t* english = CatalogueRecord(LanguageEnglish, 0);
  EXPECT_EQ(CatalogueRecord(LanguageEnglish, 95) - english, 95 * 39);
  EXPECT_EQ(CatalogueRecord(LanguageDutch, 0) - english, 3744);
  EXPECT_EQ(CatalogueRecord(LanguageGerman, 0) - english, 7488);
  // An unknown language number falls back to the English block instead of indexing beyond the
  // three blocks.
  EXPECT_EQ(CatalogueRecord(7, 5), CatalogueRecord(LanguageEnglish, 5));
  // The extension block follows the three blocks: one record per language for each extra message.
  EXPECT_EQ(CatalogueRecord(LanguageEnglish, 96) - english, 3 * 3744);
  // Extra messages are grouped by language, not by message: the whole English run comes before
  // Dutch record 96, and two runs come before German record 96.
  EXPECT_EQ(CatalogueRecord(LanguageDutch, 96) - english, 3 * 3744 + ExtensionMessageCount * 39);
  EXPECT_EQ(CatalogueRecord(LanguageGerman, 96) - english, 3 * 3744 + 2 * ExtensionMessageCount * 39);
  // The first number past the extension has no record, and the answer is null, not a neighbouring
  // record.
  EXPECT_EQ(CatalogueRecord(LanguageEnglish, 96 + ExtensionMessageCount), nullptr);
}

// Starts at offset 1 because the flag byte may hold a value below 0x20. Space itself passes the
// check, so padding with spaces is accepted while padding with zero bytes would fail.
TEST_F(LogTest, EveryTextIsPrintableAndFilledWithSpaces) {
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman})
    for (uint32_t m = 0; m < 96; ++m)
      for (int p = 1; p <= 38; ++p) {
        // Must stay unsigned: as a signed char the letter 0xE4 would be negative and fail the
        // comparison with 0x20.
        const uint8_t c = CatalogueRecord(language, m)[p];
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << language << " " << m << " " << p;
      }
}

// Compares byte 0 of the records. Rows with three equal values, such as message 17, pin flags the
// languages share; the others pin deliberate differences, such as message 2 with 0x0E in German
// against 0x02 elsewhere.
TEST_F(LogTest, FlagsDifferBetweenBlocksWhereTheyShould) {
  struct {
    uint32_t message;
    uint8_t english, dutch, german;
  } cases[] = {
      {0, 0x01, 0x01, 0x01},  {1, 0x20, 0x20, 0x20},  {2, 0x02, 0x02, 0x0E},  {10, 0x88, 0x88, 0x00},
      {17, 0x40, 0x40, 0x40}, {25, 0x00, 0x08, 0x00}, {30, 0x8A, 0x8A, 0x08}, {37, 0x08, 0x00, 0x00},
      {39, 0x00, 0x88, 0x00}, {40, 0x00, 0x88, 0x00}, {41, 0x08, 0x88, 0x00}, {42, 0x08, 0x88, 0x00},
      {47, 0x81, 0x81, 0x81}, {59, 0x00, 0x08, 0x00}, {60, 0x08, 0x00, 0x00}, {61, 0x08, 0x00, 0x00},
      {63, 0x08, 0x00, 0x00}, {78, 0x08, 0x08, 0x00}, {82, 0x00, 0x00, 0x08}, {90, 0x00, 0x00, 0x08},
      {95, 0x00, 0x00, 0x08}, {26, 0x10, 0x10, 0x10}, {31, 0x01, 0x01, 0x01},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CatalogueRecord(LanguageEnglish, c.message)[0], c.english) << c.message;
    EXPECT_EQ(CatalogueRecord(LanguageDutch, c.message)[0], c.dutch) << c.message;
    EXPECT_EQ(CatalogueRecord(LanguageGerman, c.message)[0], c.german) << c.message;
  }
}

TEST_F(LogTest, TextsWithSpecialCharactersAndFullWidth) {
  // Accented letters are single Latin-1 bytes, so 38 bytes remain 38 columns; in UTF-8 this letter
  // would take two.
  EXPECT_EQ(Text(LanguageGerman, 16), Padded("Sprache \xE4ndert in Deutsch"));
  // The literal is split after \xF6 because a hex escape takes every hex digit that follows, and
  // the two letters f would be read as part of it. The other escapes here are followed by n or r,
  // which end them.
  EXPECT_EQ(Text(LanguageGerman, 2), Padded("Er\xF6"
                                            "ffnen von Eingabe-file gescheitert"));
  EXPECT_EQ(Text(LanguageGerman, 58), Padded("Anzahl Input-bits nur bin\xE4r \"1\""));
  // This text and the next two fill all 38 characters, so they are compared without padding.
  EXPECT_EQ(Text(LanguageEnglish, 19), "Zel fld truncated; too large to report");
  EXPECT_EQ(Text(LanguageDutch, 2), "Openen van input schijfbestand mislukt");
  EXPECT_EQ(Text(LanguageEnglish, 26), "Input  xxx.xxx.xxx bits ClassicCycles:");
  // English has two spaces before the equals sign and German one, which puts the sign in column 20
  // against column 19.
  EXPECT_EQ(Text(LanguageEnglish, 23), Padded("   Processor Model  ="));
  EXPECT_EQ(Text(LanguageGerman, 23), Padded("   Processor Model ="));
  for (uint32_t m : {36u, 38u, 54u, 60u, 63u, 89u}) EXPECT_EQ(Text(LanguageGerman, m), Padded("")) << m;
}

}  // namespace
// Each message name the program writes by says what its English text says.
TEST_F(LogTest, MessageNamesPointAtTheirTexts) {
  // The texts are compared byte for byte, so spelling and inner spacing must be given here exactly
  // as the catalogue stores them.
  struct {
    uint8_t message;
    const char* english;
  } cases[] = {
      {MsgDiskLoggingFails, "Disk-logging fails"},
      {MsgStorageLoggingEnabled, "Storage logging enabeled"},
      {MsgLoggingDisabled, "Logging disabled"},
      {MsgDiskLoggingEnabled, "Disk logging enabeled"},
      {MsgProgramVersion, "Quadrel Program Version 3.0"},
      {MsgChangeLanguage, "Change language in English"},
      {MsgDate, "Date"},
      {MsgCalculationCancelled, "Calculation cancelled"},
      {MsgFieldTruncated, "Zel fld truncated; too large to report"},
      {MsgSetLanguage, "Set language to English"},
      {MsgVendorId, "   Vendor ID ="},
      {MsgProcessorType, "   Processor Type ="},
      {MsgProcessorFamily, "   Processor Family ="},
      {MsgProcessorModel, "   Processor Model  ="},
      {MsgSteppingId, "   Stepping ID ="},
      {MsgProcessorInformation, "Processor information:"},
      {MsgCpuidNotSupported, "CPUID instruction not supported"},
      {MsgClassicCycles, "Input  xxx.xxx.xxx bits ClassicCycles:"},
      {MsgSsaCycles, "Input  xxx.xxx.xxx bits     SSACycles:"},
      {MsgKaratsubaCycles, "Input  xxx.xxx.xxx bits   KaratCycles:"},
      {MsgToom3Cycles, "Input  xxx.xxx.xxx bits    ToomCycles:"},
      {MsgSeparator, "--------------------------------------"},
      {MsgToom3NotEqual, "Product Stoom NOT EQUAL Classic"},
      {MsgKaratsubaNotEqual, "Product Karat NOT EQUAL Classic"},
      {MsgSsaNotEqual, "Product SSA NOT EQUAL  Product Classic"},
      {MsgInsufficientStorage, "Insufficient storage, calculation end"},
      {MsgAction1, "Action 1:"},
      {MsgAction2, "Action 2:"},
      {MsgAction3, "Action 3:"},
      {MsgAction4, "Action 4:"},
      {MsgAction5, "Action 5:"},
      {MsgAction6, "Action 6:"},
      {MsgAction7, "Action 7:"},
      {MsgTestSingleOne, "Test 4 algorithms with one 1 rest zero"},
      {MsgTestAllOnes, "Test 4 algorithms with all ones input"},
      {MsgTestRandom, "Test 4 algorithms with random input"},
      {MsgTestMidsizeRandom, "Test 4 algorithms midsize input random"},
      {MsgInputRandomPrng, "Input random generated via PRNG"},
      {MsgTestOptimalK, "Test SSA with optimal value of k & Sel"},
      {MsgTestAcyclic, "Test SSA C++ acyclic convolution"},
      {MsgTestNegacyclic, "Test SSA C++ negacyclic convolution"},
      {MsgInputBits, "Input (# bits)"},
      {MsgK, "k ="},
      {MsgElementCount, "D (number of elements in container) ="},
      {MsgElementBits, "Element size (# bits) ="},
      {MsgRootOfUnity, "root of unity in exponent for 2 (g) ="},
      {MsgStartContentBits, "Start-content (# bits) per element ="},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(LanguageEnglish, c.message), Padded(c.english)) << int{c.message};
  // MsgDump is checked by its flag, not its text. 0x20 is the flag message 1 has in all three
  // blocks, and a field dump overwrites the text of English message 1 with its label.
  EXPECT_EQ(CatalogueRecord(LanguageEnglish, MsgDump)[0], 0x20);
}

// English comes last because it is also the starting state: the switch to Dutch shows the
// separator leaving the comma, and the last step shows it coming back.
TEST_F(LogTest, SetLanguageSetsTheSeparatorWithTheLanguage) {
  for (auto [language, separator] :
       {std::pair{LanguageDutch, '.'}, std::pair{LanguageGerman, '.'}, std::pair{LanguageEnglish, ','}}) {
    SetLanguage(language);
    EXPECT_EQ(CurrentLanguage, language);
    EXPECT_EQ(GroupSeparator, separator) << language;
  }
}

}  // namespace logtest
