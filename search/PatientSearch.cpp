/*
 * Keeps three PinyinIndex objects over the same rows: line i of each holds row i's bed, admission
 * number and name. The hits of the three are merged, and a row ranks by the best tier any of its
 * fields reaches. Scattered matches in bed and admission numbers do not count. The last query and
 * its rows are kept, so a longer query that begins with it only tries those rows again.
 */
#include "search/PatientSearch.h"

#include <algorithm>

void PatientSearch::rebuild(const std::vector<Row> &rows)
{
    QStringList beds, admissions, names;
    beds.reserve(rows.size());
    admissions.reserve(rows.size());
    names.reserve(rows.size());
    for (const Row &row : rows) {
        beds << row.bed;
        admissions << row.admission;
        names << row.name;
    }
    m_beds.rebuild(beds);
    m_admissions.rebuild(admissions);
    m_names.rebuild(names);
    // The old row numbers no longer name the same rows, so the narrowing cache is dropped.
    m_lastQuery.clear();
    m_lastRows.clear();
}

QList<PinyinIndex::Hit> PatientSearch::filter(const QString &query) const
{
    const PinyinMatcher matcher(query);
    if (matcher.isEmpty())
        return {};
    std::vector<quint8> best(size(), PinyinMatcher::NoMatch);
    const auto take = [&best](const QList<PinyinIndex::Hit> &hits, PinyinMatcher::Tier worst) {
        for (const PinyinIndex::Hit &hit : hits) {
            // Example: a bed matching from its start and a name matching only scattered give the
            // row Start; a bed matching only scattered adds nothing.
            if (hit.tier <= worst)
                best[hit.line] = std::min<quint8>(best[hit.line], hit.tier);
        }
    };
    const bool goesOn = !m_lastQuery.isEmpty() && query.startsWith(m_lastQuery);
    const std::vector<int> *among = goesOn ? &m_lastRows : nullptr;
    take(m_beds.filter(matcher, among), PinyinMatcher::Consecutive);
    take(m_admissions.filter(matcher, among), PinyinMatcher::Consecutive);
    take(m_names.filter(matcher, among), PinyinMatcher::Scattered);
    m_lastQuery = query;
    m_lastRows.clear();
    // The buckets are filled in row order, so joining them gives best first with ties in list
    // order. m_lastRows comes out ascending, as the among list requires.
    QList<PinyinIndex::Hit> tiers[PinyinMatcher::NoMatch];
    for (int i = 0; i < size(); ++i) {
        if (best[i] != PinyinMatcher::NoMatch) {
            tiers[best[i]].append({i, PinyinMatcher::Tier(best[i])});
            m_lastRows.push_back(i);
        }
    }
    return tiers[0] + tiers[1] + tiers[2];
}

PatientSearch::Highlight PatientSearch::highlight(const QString &query, int row) const
{
    const PinyinMatcher matcher(query);
    Highlight best;
    PinyinMatcher::Tier bestTier = PinyinMatcher::NoMatch;
    // The same fields and limits as the filter: numbers only from their start or as a run.
    const std::pair<const PinyinIndex *, PinyinMatcher::Tier> fields[] = {
        {&m_beds, PinyinMatcher::Consecutive},
        {&m_admissions, PinyinMatcher::Consecutive},
        {&m_names, PinyinMatcher::Scattered},
    };
    if (matcher.isEmpty() || row < 0 || row >= size())
        return best;
    for (int field = 0; field < 3; ++field) {
        const PinyinMatcher::Match match = fields[field].first->match(matcher, row);
        // The strict comparison keeps the earlier field on equal tiers: bed before admission
        // number before name.
        if (match.tier <= fields[field].second && match.tier < bestTier) {
            bestTier = match.tier;
            best = {field, match.positions};
        }
    }
    return best;
}
