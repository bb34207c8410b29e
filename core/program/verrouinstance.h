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
    // Writes the holder's application name into the held lock's file, for a later start to find its
    // channel.
    void Inscrit(const std::string& nomApplication);
    // Marks the held lock's file: its holder is ending (a later start waits for the lock instead of
    // asking the holder). Taking the lock clears the mark.
    void MarqueFermeture();
    // The holder of the lock of this file announced its end.
    static bool EnFermeture(const std::string& chemin);
    // The application name its holder wrote (empty when none).
    static std::string NomTitulaire(const std::string& chemin);
    bool Tenu() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
