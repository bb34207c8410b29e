// What the program does with the texts and blocks another running program sends it: documents and
// videos opened, a message shown, curves added to the document, and the acquisition card lent to
// another program and given back.
#pragma once

#include "core/program/instances/courbespirox.h"

class TBroadCast;

#include <cstdint>
#include <string>
#include <vector>

// The program's side of the reception (the main window, the video study, the card and the document).
class ICibleReception {
public:
    virtual ~ICibleReception() = default;
    virtual bool FenetrePrincipaleExiste() = 0;
    // Restores and raises the application and its main window, then processes pending events.
    virtual void AmeneAuPremierPlan() = 0;
    virtual void AfficheMessage(const std::string& texte) = 0;
    virtual std::string FichierVideoCourant() = 0;
    // Clears the video study and closes its media.
    virtual void FermeVideo() = 0;
    // Shows the video-study window and opens the file there.
    virtual void OuvreVideo(const std::string& fichier) = 0;
    virtual void OuvreDocument(const std::string& fichier) = 0;
    virtual int32_t GenreCarteCourant() = 0;
    virtual void ChangeCarte(int32_t genre) = 0;
    virtual void QuitteModeAcquisition() = 0;
    virtual void AfficheTexteStatut() = 0;
    // Adds the curves to the document (one 2-D curve each).
    virtual void CreeCourbes(const TCourbes_Pirox& courbes) = 0;
    virtual void MAJClientExportPirox(const std::string& listeClient) = 0;
};

inline constexpr const char* PrefixeMessage = "xxx";
inline constexpr const char* PrefixeVideo = "xVIDEOx";
inline constexpr const char* PrefixeFermeVideo = "xCLOSE_VIDEOx";

// Kinds of the data blocks.
inline constexpr int32_t TypeBlocCourbes = 0;
inline constexpr int32_t TypePretCarte = 1;
inline constexpr int32_t TypeRetourCarte = 2;

// The lending of the card to another program (process-wide, read when the card changes).
struct TPretCarte {
    bool Pretee = false;
    int32_t GenreAvantPret = 0;
    std::string NomEmprunteur;
};
TPretCarte& PretCarte();
// "Carte bloquée par %s" while the card is lent, else empty.
std::string TexteCartePretee();

// Extensions (lower case, with the dot) of the files a received text may open.
struct TTypesFichiersRecus {
    // The native documents' extension is added by the program from its configuration.
    std::vector<std::string> Documents = {".kce", ".kcegps"};
    std::vector<std::string> Videos = {".avi", ".wmv", ".mpeg", ".mpg", ".jpg", ".jpeg", ".bmp"};
};

class TReceptionInstance {
public:
    TReceptionInstance(ICibleReception& cible, TTypesFichiersRecus types);

    void RecoitTexte(const std::string& texte);
    // False when the block was refused (a malformed curve block, a short text of the wrong size).
    bool RecoitDonnees(const std::string& donnees, int32_t type);
    void RecoitListeClient(const std::string& liste);
    const std::string& ListeClient() const { return liste_; }

    // The short 8-bit text of a loan block (1 length byte, at most 255 characters): false when the
    // block is shorter than its length byte says.
    static bool LitTexteCourt(const std::string& bloc, std::string& texte);

private:
    // The checks that a received name opens nothing but an existing file of the expected kinds;
    // the refusal is shown in a message.
    bool FichierAcceptable(const std::string& fichier, const std::vector<std::string>& extensions);

    ICibleReception& cible_;
    TTypesFichiersRecus types_;
    std::string liste_;
};

// Texts, blocks and the client list of the component handed to the reception (the reception must
// outlive the component's events).
void RelieReception(TBroadCast& composant, TReceptionInstance& reception);
