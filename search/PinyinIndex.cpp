#include "search/PinyinIndex.h"

void PinyinIndex::rebuild(const QStringList &lines)
{
    m_lines = lines;
    m_units.clear();
    m_starts.clear();
    m_masks.clear();
    m_starts.reserve(lines.size() + 1);
    m_masks.reserve(lines.size());
    for (const QString &line : lines) {
        m_starts.push_back(qsizetype(m_units.size()));
        m_masks.push_back(PinyinText::appendUnits(line, m_units));
    }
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

QList<PinyinIndex::Hit> PinyinIndex::filter(const PinyinMatcher &matcher) const
{
    QList<Hit> tiers[PinyinMatcher::NoMatch];
    if (matcher.isEmpty())
        return {};
    const quint64 wanted = matcher.mask();
    for (int i = 0; i < size(); ++i) {
        if ((m_masks[i] & wanted) != wanted)
            continue;
        const PinyinMatcher::Tier tier = tierOf(matcher, i);
        if (tier != PinyinMatcher::NoMatch)
            tiers[tier].append({i, tier});
    }
    return tiers[0] + tiers[1] + tiers[2];
}
