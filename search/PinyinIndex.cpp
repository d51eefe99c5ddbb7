/*
 * Prepares each line once into pinyin units, which are stored back to back in one vector with
 * per-line start offsets, plus a per-line character mask. Filtering then only runs the matcher.
 * The string filter remembers the query and the lines it matched, so that a longer query is tried
 * on those lines alone.
 */
#include "search/PinyinIndex.h"

#include <algorithm>

void PinyinIndex::rebuild(const QStringList &lines)
{
    m_lines = lines;
    m_lastQuery.clear();
    // The cached lines refer to old line numbers and would be wrong after a rebuild.
    m_lastLines.clear();
    m_units.clear();
    m_starts.clear();
    m_masks.clear();
    m_starts.reserve(lines.size() + 1);
    m_masks.reserve(lines.size());
    qsizetype characters = 0;
    for (const QString &line : lines)
        characters += line.size();
    m_units.reserve(characters);
    for (const QString &line : lines) {
        m_starts.push_back(qsizetype(m_units.size()));
        m_masks.push_back(PinyinText::appendUnits(line, m_units));
    }
    // The extra final offset lets unitsOf take line i as m_starts[i] up to m_starts[i + 1], for
    // the last line too.
    m_starts.push_back(qsizetype(m_units.size()));
}

std::span<const PinyinText::Unit> PinyinIndex::unitsOf(int line) const
{
    return std::span<const PinyinText::Unit>(m_units).subspan(m_starts[line],
                                                              m_starts[line + 1] - m_starts[line]);
}

PinyinMatcher::Tier PinyinIndex::tierOf(const PinyinMatcher &matcher, int line) const
{
    return matcher.tierOf(unitsOf(line), m_masks[line]);
}

PinyinMatcher::Match PinyinIndex::match(const PinyinMatcher &matcher, int line) const
{
    return matcher.match(unitsOf(line), m_masks[line]);
}

QList<PinyinIndex::Hit> PinyinIndex::filter(const PinyinMatcher &matcher, const std::vector<int> *among) const
{
    QList<Hit> tiers[PinyinMatcher::NoMatch];
    if (matcher.isEmpty())
        return {};
    const quint64 wanted = matcher.mask();
    const auto tryLine = [&](int i) {
        // A line lacking any of the query's mask bits cannot match, so the matcher is not run for
        // it.
        if ((m_masks[i] & wanted) != wanted)
            return;
        const PinyinMatcher::Tier tier = tierOf(matcher, i);
        if (tier != PinyinMatcher::NoMatch)
            tiers[tier].append({i, tier});
    };
    if (among) {
        for (int i : *among)
            tryLine(i);
    } else {
        for (int i = 0; i < size(); ++i)
            tryLine(i);
    }
    return tiers[0] + tiers[1] + tiers[2];
}

QList<PinyinIndex::Hit> PinyinIndex::filter(const QString &query) const
{
    const PinyinMatcher matcher(query);
    const bool goesOn = !m_lastQuery.isEmpty() && query.startsWith(m_lastQuery);
    const QList<Hit> hits = filter(matcher, goesOn ? &m_lastLines : nullptr);
    // After an empty query the cache is cleared, so the next query is tried against every line.
    m_lastQuery = matcher.isEmpty() ? QString() : query;
    m_lastLines.clear();
    for (const Hit &hit : hits)
        m_lastLines.push_back(hit.line);
    // Hits come in tier order; sorting restores the ascending line numbers that among expects.
    std::sort(m_lastLines.begin(), m_lastLines.end());
    return hits;
}
