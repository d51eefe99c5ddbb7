#pragma once
#include "bench/RestoreBench.h"

#include <QString>
#include <vector>

// Times the record-quality checks over encrypted files made for them: a ward of `open` open
// records with `notes` signed course notes each (the worklist, and the marks of the patient
// list per record), and `total` records of which 99 in a hundred are archived (the worklist,
// which must read the open records alone).
std::vector<BenchFigure> benchQuality(const QString &folder, int open, int notes, qint64 total);
