// The band table that picks the transform length 2^k from the input's bit length. It is measured
// data, not a formula: k falls back in several bands (4,097-7,168 bits give 5 after a band of 6), and
// every row is kept as it stands. A bit length takes the first band whose upper bound reaches it;
// above the last band k is 16.
#include <cstdint>

#include "ssa/ssa.h"

namespace {

struct Band {
  uint32_t from, upTo;  // inclusive bounds, in bits
  uint32_t k;
};

// clang-format off
constexpr Band kBands[] = {
//       from          up to       k
    {            1,           128,  3},
    {          129,           512,  4},
    {          513,         2'560,  5},
    {        2'561,         4'096,  6},
    {        4'097,         7'168,  5},
    {        7'169,         8'192,  7},
    {        8'193,        11'264,  5},
    {       11'265,        28'672,  7},
    {       28'673,        53'248,  8},
    {       53'249,        57'344,  9},
    {       57'345,        61'440,  8},
    {       61'441,       188'416,  9},
    {      188'417,       245'760, 10},
    {      245'761,       253'952,  9},
    {      253'953,       376'832, 10},
    {      376'833,       491'520, 11},
    {      491'521,       770'048, 10},
    {      770'049,     1'015'808, 11},
    {    1'015'809,     1'032'192, 10},
    {    1'032'193,     1'540'096, 11},
    {    1'540'097,     2'031'616, 12},
    {    2'031'617,     2'064'384, 11},
    {    2'064'385,     4'128'768, 12},
    {    4'128'769,     4'161'536, 10},
    {    4'161'537,     8'257'536, 13},
    {    8'257'537,    12'517'376, 12},
    {   12'517'377,    14'614'528, 11},
    {   14'614'529,    25'034'752, 12},
    {   25'034'753,    58'589'184, 13},
    {   58'589'185,    66'846'720, 14},
    {   66'846'721,    66'977'792, 13},
    {   66'977'793,   100'401'152, 14},
    {  100'401'153,   133'693'440, 15},
    {  133'693'441,   201'064'448, 14},
    {  201'064'449,   267'911'168, 15},
    {  267'911'169,   268'173'312, 14},
    {  268'173'313,   804'782'080, 15},
    {  804'782'081, 1'072'693'248, 16},
    {1'072'693'249, 1'073'217'536, 15},
};
// clang-format on
constexpr uint32_t kAboveAllBands = 16;

constexpr bool BandsTile() {
  uint32_t next = 1;
  for (const Band& b : kBands) {
    if (b.from != next || b.upTo < b.from) return false;
    next = b.upTo + 1;
  }
  return true;
}
static_assert(sizeof kBands / sizeof kBands[0] == 39, "39 bounded bands and one open band");
static_assert(BandsTile(), "each band starts one bit above the one before");

}  // namespace

uint32_t RecommendedK(uint32_t L) {
  for (const Band& band : kBands)
    if (L <= band.upTo) return band.k;
  return kAboveAllBands;
}
