/*
 * Keeps one process-wide listener in a function-local static. A Listening object swaps its
 * listener in and puts the previous one back when destroyed, so Listening scopes must nest.
 */
#include "text/Progress.h"

#include <utility>

namespace progress {

namespace {
Listener &current()
{
    static Listener listener;
    return listener;
}
} // namespace

void report(qint64 done, qint64 total, Unit unit)
{
    if (const Listener &listener = current())
        listener(done, total, unit);
}

bool listening()
{
    return bool(current());
}

Listening::Listening(Listener listener) : m_previous(std::exchange(current(), std::move(listener))) {}

Listening::~Listening()
{
    current() = std::move(m_previous);
}

} // namespace progress
