/*
 * Sends the curves of a document to the companion program as fixed-size text frames, and starts
 * that program from its registered folder. ExporteVersCorvalin walks the curves, builds an
 * abscissa and an ordinate column for each accepted one, and hands the pair to
 * EnvoieCourbeCorvalin. That method checks that the companion is there, has TexteCourbeCorvalin
 * lay out the frame and turns the channel's result into an error or a normal return. An error
 * leaves the loop at once, so curves sent earlier stay sent and later ones are not tried. Lengths
 * are first counted in UTF-8 characters, and columns are cut again once converted to one-byte
 * text.
 */
#include "core/program/corvalin/liencorvalin.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/base/fichiers/lecteurini.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/pagecode.h"
#include "core/base/texte/utf8.h"
#include "core/program/canalinstance.h"
#include "core/program/repertoireprive.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/safecall.h"
#include "shared/unites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Splits on CR, LF or the CR LF pair. Inner empty lines are kept, since the caller pairs two lists
// by line number: "a", an empty line and "b" give three entries. A final line end adds no entry.
std::vector<std::string> Lignes(const std::string& texte) {
    std::vector<std::string> r;
    std::string courante;
    for (size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (c == '\r' || c == '\n') {
            r.push_back(courante);
            courante.clear();
            if (c == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ++i;
        } else {
            courante += c;
        }
    }
    if (!courante.empty()) r.push_back(courante);
    return r;
}

bool EgauxSansCasse(const std::string& a, const std::string& b) {
    // The size test comes first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The first n characters of a UTF-8 text (n may be negative: nothing).
std::string Debut(const std::string& texte, int n) {
    if (n <= 0) return {};
    // Cutting on code points rather than bytes keeps an accented letter whole; a text shorter than
    // n comes back complete.
    const std::u32string cp = VersCodePoints(texte);
    return VersUtf8(cp.substr(0, static_cast<size_t>(n)));
}

// The cut follows the conversion, so the 12 counts bytes of the frame and not UTF-8 bytes.
std::string AnsiCoupe(const std::string& utf8) { return Utf8VersAnsi(utf8).substr(0, TailleNomColonne); }

std::string Texte(ICourbe1D& v, HRESULT (ICourbe1D::*lit)(std::string*) noexcept) {
    std::string t;
    OleCheck((v.*lit)(&t));
    return t;
}

std::vector<double> Valeurs(ICourbe1D& v, int32_t n) {
    // The result has n values whatever the curve returns: places it does not fill stay at 0.
    std::vector<double> r(static_cast<size_t>(n));
    PSafeArray tableau = nullptr;
    OleCheck(v.Get_Data(&tableau));
    if (!tableau) return r;
    TSafeArrayLock verrou(tableau);
    const size_t nb = std::min(static_cast<size_t>(n), tableau->Size());
    std::copy(tableau->Data(), tableau->Data() + nb, r.begin());
    return r;
}

} // namespace

std::string ValeurEnTexte(double v) {
    if (std::isnan(v)) return "          Nan";
    if (std::isinf(v)) return v > 0 ? "         +Inf" : "         -Inf";
    // 1234.56 is first printed as "1.2346E+03"; the part before the E is kept and the exponent 3
    // rewritten, giving " 1.2346E+0003". The sign is left out here because it gets its own column
    // below, a blank for positive values, which keeps the width at 13.
    char b[32];
    std::snprintf(b, sizeof b, "%.4E", std::fabs(v));
    // "d.ddddE+xx": the exponent written on four digits.
    const char* e = std::strchr(b, 'E');
    const int exposant = std::atoi(e + 1);
    char r[32];
    std::snprintf(r, sizeof r, "%c%.*sE%c%04d", v < 0 ? '-' : ' ', static_cast<int>(e - b), b, exposant < 0 ? '-' : '+',
                  std::abs(exposant));
    return r;
}

std::string SymboleUnite(IEdition* document, const std::string& identifiant) {
    if (document) {
        ComPtr<IUnites> unites;
        OleCheck(document->Unites(unites.Put()));
        if (unites) {
            ComPtr<IUnite> u;
            OleCheck(unites->RetrouveUnite(TFctGuid::StringToGuidSecurise(identifiant), u.Put()));
            // A unit found in the document settles the answer, even when its symbol is empty; the
            // table serves only when there is no document or it does not know the unit.
            if (u) {
                std::string s;
                OleCheck(u->Get_SymboleComplet(&s));
                return s;
            }
        }
    }
    static const std::pair<const char*, const char*> table[] = {
        {"{BE8C061A-92EB-4234-8DAD-CA2018A2143C}", "V"},
        {"{69405710-DA29-48F9-BF51-15267642CEF1}", "S"},
        {"{566FDDC9-57E6-49C4-B922-EC769D1BD5EE}", "dB"},
        {"{0B40F490-1268-4841-8022-0945716C5EA8}", "Hz"},
    };
    // Compared as exact text, so the identifier must have the same braces and upper case as the
    // table. An unknown unit gives an empty symbol.
    for (const auto& [idf, symbole] : table)
        if (identifiant == idf) return symbole;
    return {};
}

std::string TexteCourbeCorvalin(const std::string& nomLogiciel, const TColonneTransfert& x, const TColonneTransfert& y,
                                int32_t n) {
    std::string tampon(CapaciteTransfert, '\0');
    size_t position = 0;
    const auto ajoute = [&](const std::string& ligne) {
        const std::string l = ligne + "\r\n";
        // The position advances even for a line that was not copied; otherwise a shorter line
        // could slip in after a dropped one and leave a gap in the data. A point takes 13 + 1 + 13
        // + 2 = 29 bytes, so the 10000 points allowed by the export need 290000.
        if (position + l.size() < CapaciteTransfert - 1) std::memcpy(tampon.data() + position, l.data(), l.size());
        position += l.size();
    };
    ajoute("/DATA_TXT/");
    ajoute(nomLogiciel);
    ajoute("[" + x.Nom + "(" + x.Unite + ") " + std::to_string(n) + " ]");
    ajoute(x.Nom + "\t" + y.Nom);
    ajoute(x.Unite + "\t" + y.Unite);
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A column shorter than n is completed with "Nan" instead of being read past its end.
        const double vx = k < x.Valeurs.size() ? x.Valeurs[k] : NAN;
        const double vy = k < y.Valeurs.size() ? y.Valeurs[k] : NAN;
        ajoute(ValeurEnTexte(vx) + "\t" + ValeurEnTexte(vy));
        // Past the buffer nothing more is copied.
        if (position >= CapaciteTransfert) break;
    }
    return tampon;
}

std::string TLienCorvalin::CheminSocket(const std::string& repertoirePrive) {
    std::string r = repertoirePrive;
    // "/a/b" and "/a/b/" both lead to "/a/b/Corvalin".
    if (!r.empty() && r.back() != '/') r += '/';
    return r + "Corvalin";
}

TLienCorvalin::TLienCorvalin(std::string cheminSocket) : chemin_(std::move(cheminSocket)) {}

bool TLienCorvalin::RechercheFenetreCorvalin() const {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the zero that ends it needs the last
    // byte.
    if (chemin_.empty() || chemin_.size() >= sizeof(adresse.sun_path)) return false;
    std::memcpy(adresse.sun_path, chemin_.data(), chemin_.size());
    // Non-blocking, so a companion that is slow to accept makes the probe fail instead of holding
    // up the caller.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool present = connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof(adresse)) == 0;
    if (present) {
        ucred cred{};
        socklen_t longueur = sizeof(cred);
        // A successful connect only shows that something listens; the kernel's record of the peer
        // must also give our effective user. The connection carries no data and is closed either
        // way.
        present = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &longueur) == 0 && longueur == sizeof(cred) &&
                  cred.uid == geteuid();
    }
    close(fd);
    return present;
}

void TLienCorvalin::EnvoieCourbeCorvalin(const std::string& nomLogiciel, const TColonneTransfert& x,
                                         const TColonneTransfert& y, int32_t n) {
    // Tested before the frame of CapaciteTransfert bytes is built.
    if (!RechercheFenetreCorvalin()) LeveErreurNiveau1(MsgProgrammeCourbesNonLance());
    const std::string tampon = TexteCourbeCorvalin(nomLogiciel, x, y, n);
    const TCanalInstance::TEnvoi r =
        TCanalInstance::Envoyer(chemin_, TypeDonneesCorvalin, tampon, nullptr, std::chrono::milliseconds(500), DelaiReponse);
    // Only Recu returns normally. Transmis means the frame left without an acknowledgement; other
    // results are reported as a companion that does not run.
    switch (r) {
    case TCanalInstance::TEnvoi::Recu: return;
    case TCanalInstance::TEnvoi::Transmis: LeveErreurNiveau1(i18n::_("Corvalin ne répond pas."));
    default: LeveErreurNiveau1(MsgProgrammeCourbesNonLance());
    }
}

void TLienCorvalin::ExporteVersCorvalin(IEdition* document, const std::string& nomLogiciel, int mode,
                                        const std::string& prefixe, const std::string& listeNoms,
                                        const std::string& listeUnites) {
    if (!document) return;
    const std::vector<std::string> unites = Lignes(listeUnites), noms = Lignes(listeNoms);
    ComPtr<ICourbes2D> courbes;
    OleCheck(document->Courbes(courbes.Put()));
    if (!courbes) return;
    const std::string logiciel = Utf8VersAnsi(nomLogiciel);
    std::string refusees;
    int32_t nb = 0;
    OleCheck(courbes->Get_NbElement(&nb));
    for (int32_t i = 0; i < nb; ++i) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->Get_Courbe(i, c.Put()));
        if (!c) continue;
        ComPtr<ICourbe1D> vx, vy;
        OleCheck(c->Get_X(vx.Put()));
        OleCheck(c->Get_Y(vy.Put()));
        if (!vx || !vy) continue;
        int32_t nx = 0, ny = 0;
        OleCheck(vx->Get_NbData(&nx));
        OleCheck(vy->Get_NbData(&ny));
        // Only complete pairs are sent: 200 abscissas with 150 ordinates give 150 points.
        const int32_t n = std::min(nx, ny);
        if (n <= 0) continue;
        const std::string nomY = Texte(*vy, &ICourbe1D::Get_Nom);
        // Exactly 10000 points still pass. A refused curve is only noted, so the following ones
        // are still sent.
        if (n > NbMaxValeursCorvalin) {
            refusees += RemplaceS(i18n::_("La courbe %s a plus de 10000 points : elle n'est pas envoyée à Corvalin."),
                                  nomY) + "\r\n";
            continue;
        }
        WordBool unique = WB_TRUE;
        OleCheck(vy->NomUnique(&unique));
        std::string s;
        // The index is added only to a name shared with other curves; for a unique name s stays
        // empty and takes no room.
        if (!unique) {
            int32_t index = 0;
            OleCheck(vy->Get_NumeroIndex(&index));
            s = std::to_string(index);
        }
        const int ls = static_cast<int>(s.size());
        const std::string uniteX = Texte(*vx, &ICourbe1D::Get_Unite);
        // The index length is taken off the name's share: with index 12, six characters of the
        // name remain after the prefix.
        const auto parPrefixe = [&] { return prefixe + Debut(nomY, 8 - ls); };
        std::string nomX;
        switch (mode) {
        case 0: nomX = Texte(*vx, &ICourbe1D::Get_Nom); break;
        case 1: nomX = parPrefixe(); break;
        case 2: nomX = prefixe; break;
        case 3: {
            nomX = parPrefixe();
            // Compares unit identifiers, not symbols, and the first match wins. A matching line
            // without a counterpart in the names gives an empty name; no match keeps the prefixed
            // one.
            for (size_t k = 0; k < unites.size(); ++k)
                if (EgauxSansCasse(unites[k], uniteX)) {
                    nomX = k < noms.size() ? noms[k] : std::string();
                    break;
                }
            break;
        }
        default: nomX = s;
        }
        TColonneTransfert x, y;
        x.Nom = AnsiCoupe(Debut(nomX, 9) + "_" + std::to_string(Compteur));
        // Advanced before the send, so a curve whose send fails has used its number as well.
        ++Compteur;
        x.Unite = AnsiCoupe(SymboleUnite(document, uniteX));
        y.Unite = AnsiCoupe(SymboleUnite(document, Texte(*vy, &ICourbe1D::Get_Unite)));
        // Room for the index is reserved before the cut, and blanks are removed after it: "Tension
        // sortie" with index 3 becomes "Tension sor3", then "Tensionsor3".
        std::string nomOrdonnee = Debut(nomY, 12 - ls) + s;
        nomOrdonnee.erase(std::remove(nomOrdonnee.begin(), nomOrdonnee.end(), ' '), nomOrdonnee.end());
        y.Nom = AnsiCoupe(nomOrdonnee);
        x.Valeurs = Valeurs(*vx, n);
        y.Valeurs = Valeurs(*vy, n);
        EnvoieCourbeCorvalin(logiciel, x, y, n);
    }
    // Reached only when no send raised an error; the cut removes the final CR LF.
    if (!refusees.empty()) LeverAvertissement(refusees.substr(0, refusees.size() - 2));
}

std::string TLienCorvalin::DossierCorvalin(const std::string& fichierSysteme) {
    std::string octets;
    // An unreadable file gives an empty folder, which LanceCorvalin then refuses because
    // "Corvalin" alone is not an absolute path.
    if (fichierentree::LitFichier(fichierSysteme, octets, 1u << 20) != fichierentree::TRefus::Aucun) return {};
    return TLecteurIni(std::move(octets)).LitTexte("Software/Tavomirel/Corvalin2003/Systeme", "Chemin");
}

bool TLienCorvalin::LanceCorvalin(const std::string& dossier) {
    // The registered folder ends with its separator: the file name follows it directly.
    const std::string chemin = dossier + "Corvalin";
    if (chemin.front() != '/') return false;
    struct stat st {};
    if (stat(chemin.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(chemin.c_str(), X_OK) != 0) return false;
    // posix_spawn needs a list ended by a null pointer. It runs exactly this path, without a
    // search through PATH, and the child inherits our environment.
    char* const arguments[] = {const_cast<char*>(chemin.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, chemin.c_str(), nullptr, nullptr, arguments, environ) != 0) return false;
    // Nothing waits for the companion; its end is collected in the background.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    // Tells that the process was created, not that its socket listens: a RechercheFenetreCorvalin
    // made right away may still answer false.
    return true;
}
