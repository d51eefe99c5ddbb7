/*
 * Matches a typed query against prepared text, where a character with pinyin readings can stand
 * for several typed letters of one reading. Match states are bits of a 64-bit word: bit i means
 * the first i query characters are matched. advance moves the whole set of states over one text
 * unit. tierOf runs three such recurrences at once (anchored at the start, consecutive and
 * scattered). match reruns the winning recurrence and walks back to find the matched positions.
 */
#include "search/PinyinMatcher.h"

#include "search/PinyinTable.h"

#include <bit>

namespace {

bool isBlank(char32_t folded)
{
    // Code points up to the space, control characters included, count as blanks.
    return folded <= 32;
}

// A typed letter against a letter of a reading; a typed u also stands for ü (written v).
bool sameLetter(char32_t typed, char reading)
{
    return typed == char32_t(reading) || (typed == 'u' && reading == 'v');
}

} // namespace

PinyinMatcher::PinyinMatcher(const QString &query)
{
    PinyinText text(query);
    for (const PinyinText::Unit &unit : text.units()) {
        if (isBlank(unit.folded))
            continue;
        m_query.push_back(unit.folded);
        m_mask |= PinyinText::maskBit(unit.folded);
    }
    // A query past MaxSpelledLength characters is compared literally instead of being spelled
    // through readings.
    m_literal = m_query.size() > MaxSpelledLength;
}

quint64 PinyinMatcher::advance(quint64 from, const PinyinText::Unit &unit) const
{
    const qsizetype m = qsizetype(m_query.size());
    quint64 to = 0;
    from &= goal() - 1; // nothing goes past the whole query
    while (from) {
        const int i = std::countr_zero(from);
        from &= from - 1;
        const char32_t typed = m_query[i];
        if (typed == unit.folded)
            to |= quint64(1) << (i + 1);
        // A typed character equal to the unit advances one state. Reading matches need a table
        // entry and a typed letter among that entry's initials.
        if (unit.entry < 0 || !PinyinText::isLetter(typed) ||
            !(PinyinTable::initials(unit.entry) >> (typed - 'a') & 1))
            continue;
        for (int k = 0; k < PinyinTable::readingCount(unit.entry); ++k) {
            const char *reading = PinyinTable::reading(unit.entry, k);
            // Each reading advances as many states as typed letters agree with it in a row.
            // Example: with a reading spelled wang and typed wan from state i, states i+1 to i+3
            // are all set.
            for (int j = 0; reading[j] && i + j < m && sameLetter(m_query[i + j], reading[j]); ++j)
                to |= quint64(1) << (i + j + 1);
        }
    }
    return to;
}

PinyinMatcher::Tier PinyinMatcher::tierOf(std::span<const PinyinText::Unit> units, quint64 mask) const
{
    if (m_query.empty() || (mask & m_mask) != m_mask)
        return NoMatch;
    if (m_literal)
        return literalTier(units, nullptr);
    const quint64 goal = this->goal();
    quint64 start = 1, run = 0, any = 1;
    bool leading = true;
    Tier best = NoMatch;
    for (const PinyinText::Unit &unit : units) {
        if (start) {
            // Anchored states are re-seeded with state 0 while only blanks have been seen, so
            // leading blanks are skipped; once empty they stop being advanced.
            start = advance(start, unit);
            leading = leading && isBlank(unit.folded);
            if (leading)
                start |= 1;
            if (start & goal)
                return Start;
        }
        // Adding state 0 before each unit lets a match begin anywhere, but any unit that does not
        // continue a state drops it, so reaching the goal means a consecutive run.
        run = advance(run | 1, unit);
        if (run & goal)
            best = Consecutive;
        if (best == NoMatch) {
            // OR-ing keeps every state ever reached, so query characters may be separated by other
            // units. This is tracked only until a tier is found.
            any |= advance(any, unit);
            if (any & goal)
                best = Scattered;
        }
        // A consecutive match found after the anchored states have died cannot become Start, so
        // the scan stops.
        if (best == Consecutive && !start)
            return Consecutive;
    }
    return best;
}

PinyinMatcher::Match PinyinMatcher::match(std::span<const PinyinText::Unit> units, quint64 mask) const
{
    Match out;
    out.tier = tierOf(units, mask);
    if (out.tier == NoMatch)
        return out;
    if (m_literal)
        return literalMatch(units);

    // Run the tier's recurrence again, keeping the positions each character starts from, up to
    // the first character that completes the query; then walk back from there.
    const quint64 goal = this->goal();
    std::vector<quint64> before(units.size());
    qsizetype end = -1;
    quint64 current = out.tier == Consecutive ? 0 : 1;
    bool leading = true;
    for (qsizetype j = 0; j < qsizetype(units.size()) && end < 0; ++j) {
        const PinyinText::Unit &unit = units[j];
        switch (out.tier) {
        case Start:
            before[j] = current;
            current = advance(current, unit);
            leading = leading && isBlank(unit.folded);
            if (leading)
                current |= 1;
            break;
        case Consecutive:
            before[j] = current | 1;
            current = advance(current | 1, unit);
            break;
        default:
            before[j] = current;
            current |= advance(current, unit);
            break;
        }
        if (current & goal)
            end = j;
    }
    int q = int(m_query.size());
    for (qsizetype j = end; j >= 0 && q > 0; --j) {
        // In a scattered match, a unit is skipped when state q was already held before it, since
        // it was not needed to reach q.
        if (out.tier == Scattered && (before[j] >> q & 1))
            continue; // this character is not needed
        // Takes the lowest state below q from which this unit reaches q, prepends the unit's
        // offset so positions stay ascending, and steps q back to that state.
        for (quint64 from = before[j] & ((quint64(1) << q) - 1); from; from &= from - 1) {
            const int p = std::countr_zero(from);
            if (advance(quint64(1) << p, units[j]) >> q & 1) {
                out.positions.prepend(units[j].offset);
                q = p;
                break;
            }
        }
    }
    return out;
}

PinyinMatcher::Match PinyinMatcher::match(const QString &text, const QString &query)
{
    const PinyinText prepared(text);
    return PinyinMatcher(query).match(prepared.units(), prepared.mask());
}

// A long query is looked for as it stands (folded, blanks skipped on both sides), from each
// character of the text in turn: at most text length times query length steps.
PinyinMatcher::Tier PinyinMatcher::literalTier(std::span<const PinyinText::Unit> units, qsizetype *at) const
{
    const qsizetype n = qsizetype(units.size());
    bool leading = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (isBlank(units[i].folded))
            continue;
        size_t k = 0;
        // Blanks inside the text are passed over, so the query can match across spaces; the cost
        // is at most text length times query length steps.
        for (qsizetype j = i; j < n && k < m_query.size(); ++j) {
            if (isBlank(units[j].folded))
                continue;
            if (units[j].folded != m_query[k])
                break;
            ++k;
        }
        if (k == m_query.size()) {
            if (at)
                *at = i;
            return leading ? Start : Consecutive;
        }
        leading = false;
    }
    return NoMatch;
}

PinyinMatcher::Match PinyinMatcher::literalMatch(std::span<const PinyinText::Unit> units) const
{
    Match out;
    qsizetype at = 0;
    out.tier = literalTier(units, &at);
    // Walks from the match start, taking one non-blank unit's offset for each query character.
    for (size_t k = 0; out.tier != NoMatch && k < m_query.size(); ++at) {
        if (!isBlank(units[at].folded)) {
            out.positions.append(units[at].offset);
            ++k;
        }
    }
    return out;
}
