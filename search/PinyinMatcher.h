#pragma once
#include "search/PinyinText.h"

#include <QList>
#include <QStringView>
#include <span>
#include <vector>

// Matches a typed query against texts, the way Chinese input methods find words: each letter may
// be the initial of a character's reading, or several letters may spell the beginning of one
// reading ("gxy", "gaoxy" and "gxya" all find 高血压); a character with several readings matches
// by any of them. Chinese characters, digits and other signs in the query match themselves, so
// "高xy" works too. Case, full-width forms and blanks in the query do not matter.
//
// The matched characters need not be next to each other; how well a text matches is its tier:
// the query matching from the start of the text, matching a run of consecutive characters
// elsewhere, or matching scattered characters.
class PinyinMatcher
{
public:
    enum Tier { Start = 0, Consecutive = 1, Scattered = 2, NoMatch = 3 };

    struct Match
    {
        Tier tier = NoMatch;
        // UTF-16 offsets of the matched characters in the text, in order.
        QList<int> positions;
    };

    // Queries up to this many characters (blanks not counted) are matched by pinyin; a longer one,
    // a pasted sentence, is looked for as it stands, which keeps the work bounded.
    static constexpr int MaxSpelledLength = 63;

    explicit PinyinMatcher(const QString &query);

    // An empty query (or blanks only) matches nothing.
    bool isEmpty() const { return m_query.empty(); }
    quint64 mask() const { return m_mask; }

    // The tier of a prepared text; fast, for filtering many texts.
    Tier tierOf(std::span<const PinyinText::Unit> units, quint64 mask) const;
    // The tier and the matched characters, for highlighting.
    Match match(std::span<const PinyinText::Unit> units, quint64 mask) const;

    // The whole matching as one pure function of a text and a query.
    static Match match(const QString &text, const QString &query);

private:
    quint64 goal() const { return quint64(1) << m_query.size(); }
    // The query positions reachable after one more character, from the positions in `from`.
    quint64 advance(quint64 from, const PinyinText::Unit &unit) const;
    Tier literalTier(std::span<const PinyinText::Unit> units, qsizetype *at) const;
    Match literalMatch(std::span<const PinyinText::Unit> units) const;

    std::vector<char32_t> m_query;
    quint64 m_mask = 0;
    bool m_literal = false;
};
