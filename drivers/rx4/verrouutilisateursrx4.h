// Counts the programs using the RX4 box, so that the last one to leave clears the box's FPGA: each
// user holds a lock (flock) on a file of its own in a private runtime folder. A program that dies
// loses its lock with it, so it no longer counts, whatever file it left behind.
#pragma once

#include <string>

class TVerrouUtilisateursRX4 {
public:
    // The folder is created (mode 0700) when missing; one not owned by the user or open to others
    // is not used.
    explicit TVerrouUtilisateursRX4(std::string dossier);
    ~TVerrouUtilisateursRX4();
    TVerrouUtilisateursRX4(const TVerrouUtilisateursRX4&) = delete;
    TVerrouUtilisateursRX4& operator=(const TVerrouUtilisateursRX4&) = delete;

    // Takes this user's lock; false when it could not (the user then does not count).
    bool Prendre();
    // Gives the lock back; true when it was held and no other live user holds one.
    bool Rendre();
    bool Pris() const { return fDescripteur >= 0; }
    // Users holding a lock now, this one included.
    int UtilisateursVivants() const;

    // $XDG_RUNTIME_DIR/pirox-rx4, or a folder of the user's own under /tmp.
    static std::string DossierParDefaut();

private:
    std::string fDossier;
    std::string fFichier;
    int fDescripteur = -1;
};
