/*
 * Builds test inputs that share one clock: plus() counts hours and minutes from the admission
 * moment, and values() writes that same moment into the DoA column. Deadlines counted by the rules
 * from the record therefore line up with times written as plus(h, m). note() and level() build the
 * course notes and condition changes passed to quality::evaluate alongside the row.
 */
#pragma once
// Records, notes and rule sets for the quality checks' tests, on a fixed admission moment.
#include "quality/BuiltInRules.h"
#include "quality/Evaluation.h"
#include "store/ColumnTable.h"

#include <gtest/gtest.h>

namespace qualitytest {

// Admitted 2026-12-01 08:00.
inline const QDateTime admitted(QDate(2026, 12, 1), QTime(8, 0));

inline QDateTime plus(int hours, int minutes = 0)
{
    // qint64 keeps large hour counts from overflowing int.
    return admitted.addSecs(qint64(hours) * 3600 + qint64(minutes) * 60);
}

inline QStringList values(std::initializer_list<std::pair<const char *, QString>> given = {})
{
    QStringList result;
    for (qsizetype i = 0; i < qsizetype(columns::all().size()); ++i)
        result << QString();
    result[columns::indexOf(QStringLiteral("DoA"))] = QStringLiteral("2026-12-01 08:00:00");
    for (const auto &[name, value] : given)
        result[columns::indexOf(QString::fromLatin1(name))] = value;
    return result;
}

inline course::CourseNote note(const QString &kind, const QDateTime &recordedAt,
                               const QDateTime &signedAt = {},
                               const QString &body = QStringLiteral("病情平稳。"))
{
    course::CourseNote made;
    made.kind = kind;
    made.recordedAt = recordedAt;
    made.body = body;
    // An invalid signedAt leaves the note unsigned, with no signer.
    if (signedAt.isValid()) {
        made.signedBy = QStringLiteral("王建国");
        made.signedAt = signedAt;
    }
    return made;
}

inline course::ConditionChange level(const QString &name, const QDateTime &at)
{
    return {0, name, at, QStringLiteral("王建国")};
}

// The built-in rules with only the one of that id enabled.
inline std::vector<quality::Rule> only(const char *id)
{
    std::vector<quality::Rule> rules = quality::builtInRules();
    for (quality::Rule &rule : rules)
        rule.enabled = rule.id == QLatin1String(id);
    return rules;
}

} // namespace qualitytest
