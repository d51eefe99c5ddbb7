#pragma once
#include <QtGlobal>
#include <functional>

// How far long work has come, said by the work itself (the engine while it runs a long
// statement, a loop over records or bytes) to whoever listens: the program's progress dialog,
// or nobody. Reporting is cheap when nobody listens.
namespace progress {

enum class Unit { None, Records, Bytes };

// done and total below zero: not known, only that the work goes on.
void report(qint64 done = -1, qint64 total = -1, Unit unit = Unit::None);

using Listener = std::function<void(qint64 done, qint64 total, Unit unit)>;

// True while someone listens, that is while long work with its progress dialog runs: work the
// program does at idle moments (the safety copies, the list refresh) waits meanwhile.
bool listening();

// Listens while it lives; the listener before it listens again afterwards.
class Listening
{
public:
    explicit Listening(Listener listener);
    ~Listening();
    Listening(const Listening &) = delete;
    Listening &operator=(const Listening &) = delete;

private:
    Listener m_previous;
};

} // namespace progress
