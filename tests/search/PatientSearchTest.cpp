#include "search/PatientSearch.h"

#include <gtest/gtest.h>

TEST(PatientSearch, FindsByBedAdmissionNumberNameAndInitials)
{
    PatientSearch search;
    search.rebuild({
        {"1", "2024000112", "张三"},
        {"12", "2024000340", "李四"},
        {"21", "2024001200", "张山峰"},
        {"加3", "2023009999", "王重阳"},
    });
    const auto rowsOf = [&search](const QString &query) {
        QList<int> rows;
        for (const PinyinIndex::Hit &hit : search.filter(query))
            rows << hit.line;
        return rows;
    };
    struct Case
    {
        QString query;
        QList<int> rows;
    };
    const Case cases[] = {
        {"12", {1, 0, 2}}, // bed 12 from its start, then the runs inside admission numbers
        {"1", {0, 1, 2}},  // beds 1 and 12 from their start, in list order, then bed 21
        {"加3", {3}},      {"zs", {0, 2}}, {"zsf", {2}},
        {"张", {0, 2}},    {"wzy", {3}},   {"wcy", {3}}, // 重 also reads chong
        {"2023", {3}},     {"9999", {3}},  {"214", {}},  // scattered digits do not count
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowsOf(c.query), c.rows) << c.query.toStdString();
}
