#pragma once

// Edits kept beside the record's own columns (a course note being written) that must be
// saved or asked about wherever the record's edits are: moving to another record, closing,
// Ctrl+S, a backup. The record session holds one and settles it with the record.
class PendingEdits
{
public:
    virtual ~PendingEdits() = default;
    // Whether anything typed is not stored yet.
    virtual bool hasPendingEdits() const = 0;
    // Stores it; throws Error when it cannot (the edits stay).
    virtual void savePendingEdits() = 0;
};
