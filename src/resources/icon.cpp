// The program icon "EXAMICON": a squared block, 8 x 4 cells, for back-ends that can show one.
#include "resources/resources.h"

namespace {
constexpr const char* kRows[] = {
    "+------+",
    "| x\xB2   |",
    "|  = y |",
    "+------+",
};
}  // namespace

const IconResource ExamIcon = {"EXAMICON", 8, 4, kRows};
