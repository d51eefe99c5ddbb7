#pragma once
#include "bench/RestoreBench.h"

#include <QString>
#include <vector>

// A decade of admissions in one file: `records` records (1 000 000 by default), of which `open`
// are not archived. Times the start of a desktop over it (opening the store and reading the list,
// the record current, in a process of its own so that its peak memory is its own), in alternating
// runs against the sqlcipher client's own scan of the list columns; then the same with nothing
// archived, the patient search over every record, and moving between records.
std::vector<BenchFigure> benchDecade(const QString &folder, const QString &program, qint64 records, int open);

// The same start, search and moving on a PostgreSQL server: a scratch database made there (and
// dropped again) holds the records, written in bulk by the connection's superuser.
std::vector<BenchFigure> benchDecadeOnServer(const QString &connection, const QString &program, qint64 records,
                                             int open);

// The measured part of one start (of the file, or of "server:<connection>"), run in the child process: prints "<seconds> <peak MB> <rows>".
int runDecadeStart(const QString &database);
