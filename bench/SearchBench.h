#pragma once
#include "bench/RestoreBench.h"
#include "store/PatientStoreInterface.h"

#include <vector>

// Times the pinyin search: building the index of a phrase file of 10 000 lines, filtering it at
// each keystroke of a few typed queries, and the patient list's search over the given list rows
// (its index built once, then each keystroke).
std::vector<BenchFigure> benchPinyinSearch(const std::vector<ListRow> &list);

// List rows (bed, admission number and name) of `count` synthetic records, without a database.
std::vector<ListRow> syntheticListRows(qint64 count);
