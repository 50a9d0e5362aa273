// The paired adcx/adox walk: two carry chains in one pass over 64-bit words, one on the carry flag
// (adcx) and one on the overflow flag (adox), which no other instruction of the walk writes. Two
// pieces, shared by the kernels that run such a pass (kernels/dual_pass.h, kernels/butterfly_words.h,
// kernels/ssa_element_chains.h):
//   - KERNEL_PAIRED_WALK: a loop over any count, the count % 4 single words first, then four words a
//     turn; only mov, lea and jrcxz run between the words, so both flags carry through;
//   - KERNEL_BUTTERFLY_WORD: x + y on the carry flag and x - y on the overflow flag from the same two
//     words, the difference as ~(~x + y), whose carry is the borrow of x - y (not, adox, not);
//     KERNEL_BUTTERFLY_WORD_TO the same with the difference stored to a third pointer.
// Only for processors with ADX; the kernels that use them say what runs elsewhere.
#pragma once

// clang-format off
// The walk: WORD(off) on each word at byte offset off from the pointers, ADVANCE(bytes) moving them
// on. On entry rcx holds the number of single words and `blocks` (an operand) the number of turns;
// the walk ends at label 2.
#define KERNEL_PAIRED_WALK(WORD, ADVANCE, blocks)                  \
  "jrcxz 3f\n"                                                     \
  "1:\n\t"                                                         \
  WORD("0") ADVANCE("8")                                           \
  "leaq -1(%%rcx), %%rcx\n\t"                                      \
  "jrcxz 3f\n\t"                                                   \
  "jmp 1b\n"                                                       \
  "3:\n\t"                                                         \
  "movq " blocks ", %%rcx\n\t"                                     \
  "jrcxz 5f\n\t"                                                   \
  "jmp 4f\n"                                                       \
  "5:\n\t"                                                         \
  "jmp 2f\n"                                                       \
  "4:\n\t"                                                         \
  WORD("0") WORD("8") WORD("16") WORD("24") ADVANCE("32")          \
  "leaq -1(%%rcx), %%rcx\n\t"                                      \
  "jrcxz 2f\n\t"                                                   \
  "jmp 4b\n"                                                       \
  "2:\n\t"
// One butterfly word: x[off] <- x + y (carry flag), d[off] <- x - y (overflow flag). x, y and d name
// the pointer operands (d may be y); %[t], %[u] and %[v] are scratch register operands.
#define KERNEL_BUTTERFLY_WORD_TO(off, x, y, d) \
  "movq " off "(%[" x "]), %[u]\n\t"           \
  "movq " off "(%[" y "]), %[v]\n\t"           \
  "movq %[u], %[t]\n\t"                        \
  "adcxq %[v], %[t]\n\t"                       \
  "notq %[u]\n\t"                              \
  "adoxq %[v], %[u]\n\t"                       \
  "notq %[u]\n\t"                              \
  "movq %[t], " off "(%[" x "])\n\t"           \
  "movq %[u], " off "(%[" d "])\n\t"
// One butterfly word in place: x[off] <- x + y, y[off] <- x - y.
#define KERNEL_BUTTERFLY_WORD(off, x, y) KERNEL_BUTTERFLY_WORD_TO(off, x, y, y)
// clang-format on
