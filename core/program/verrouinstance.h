// The single-instance lock: an exclusive flock on a file of the private folder. The kernel drops it
// with the process, so a killed instance never blocks the next start.
#pragma once

#include <string>

class TVerrouInstance {
public:
    TVerrouInstance() = default;
    TVerrouInstance(const TVerrouInstance&) = delete;
    TVerrouInstance& operator=(const TVerrouInstance&) = delete;
    ~TVerrouInstance() { Libere(); }

    // Takes the lock of this file; false when another holder has it. Raises a French message when
    // the file cannot be opened.
    bool Prendre(const std::string& chemin);
    // Releases the lock (nothing when not held).
    void Libere();
    bool Tenu() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
