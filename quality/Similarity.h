#pragma once
#include <QString>

#include <vector>

namespace quality {

// How much of two texts is the same, from 0.0 to 1.0: the Dice coefficient of their
// character pairs (bigrams, counted with repetition), white space left out, so that a note
// copied with a few words changed still scores high while the same words reordered into a
// new text score lower. Two empty texts are the same (1.0); an empty and a non-empty text
// share nothing (0.0). A one-character text compares as the character itself.
double similarity(const QString &a, const QString &b);

// The same in two steps, for comparing one text with several: a text's character pairs as
// similarity() counts them, and how much two texts' pairs have in common.
std::vector<quint32> characterPairs(const QString &text);
double similarity(const std::vector<quint32> &a, const std::vector<quint32> &b);

} // namespace quality
