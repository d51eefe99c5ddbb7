#pragma once
#include <QString>
#include <QStringView>
#include <span>
#include <vector>

// A text made ready for pinyin matching: one unit per character, folded (full-width forms to
// ASCII, letters to lower case) and with the character's entry in the pinyin table, and a mask
// of what the text could match, so most texts are turned away before any real matching.
class PinyinText
{
public:
    struct Unit
    {
        char32_t folded;
        qint32 entry;  // in PinyinTable, -1 without readings
        qint32 offset; // of the character in the original text, in UTF-16 code units
    };

    PinyinText() = default;
    explicit PinyinText(QStringView text);

    std::span<const Unit> units() const { return m_units; }
    quint64 mask() const { return m_mask; }

    // Appends the units of a text and returns its mask; the index keeps many texts in one vector.
    static quint64 appendUnits(QStringView text, std::vector<Unit> &units);
    // The folded form of a character: full-width ASCII forms and the ideographic space become
    // ASCII, then the character is case-folded.
    static char32_t fold(char32_t c);
    // The mask bit of a folded character: its own bit for a letter a-z, a shared one for others.
    static quint64 maskBit(char32_t folded);
    static bool isLetter(char32_t c) { return c >= 'a' && c <= 'z'; }

private:
    std::vector<Unit> m_units;
    quint64 m_mask = 0;
};
