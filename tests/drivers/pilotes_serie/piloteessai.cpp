// Sample instrument driver built for the tests: one source for every kind (oscilloscope, chemistry
// device, burette, spectrophotometer), its simulated instrument configured by the ".ini" file beside
// the library (same name):
//   version=5.0.1.0            genre=oscilloscope|chimie|commande|spectro
//   categorie=Oscilloscope     marque=, modele=, type=, idf=
//   usb=0|1                    presence=* | 3,4 (COM numbers) | tty (asks the instrument through the
//                              port's device: "IDN?\r" answered "PIROX-<genre>\r")
//   delai_presence_ms=0        echec=create|presence|transfert
//   memoire=1  avant_transfert_possible=1  points=100
//   journal=<file>             every call appended as a line
// Built without Fct_Create (PILOTE_SANS_CREATE) or Fct_Version (PILOTE_SANS_VERSION) for the loader's
// tests.
#include "shared/appareilserie.h"
#include "shared/courbes.h"
#include "shared/edition.h"
#include "shared/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {
std::map<std::string, std::string> LireConfiguration() {
    std::map<std::string, std::string> c;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LireConfiguration), &info) || !info.dli_fname) return c;
    std::string chemin = info.dli_fname;
    if (chemin.size() > 3 && chemin.compare(chemin.size() - 3, 3, ".so") == 0) chemin.resize(chemin.size() - 3);
    std::ifstream f(chemin + ".ini");
    std::string ligne;
    while (std::getline(f, ligne)) {
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        const size_t egal = ligne.find('=');
        if (egal != std::string::npos) c[ligne.substr(0, egal)] = ligne.substr(egal + 1);
    }
    return c;
}

const std::map<std::string, std::string>& Config() {
    static const std::map<std::string, std::string> c = LireConfiguration();
    return c;
}

std::string Valeur(const std::string& cle, const std::string& defaut = std::string()) {
    const auto it = Config().find(cle);
    return it == Config().end() ? defaut : it->second;
}
int Entier(const std::string& cle, int defaut) {
    const std::string v = Valeur(cle);
    return v.empty() ? defaut : std::atoi(v.c_str());
}

std::mutex gJournal;
void Journal(const std::string& ligne) {
    const std::string fichier = Valeur("journal");
    if (fichier.empty()) return;
    std::lock_guard<std::mutex> verrou(gJournal);
    std::ofstream(fichier, std::ios::app) << ligne << "\n";
}

constexpr WordBool Vrai = -1;

std::string TexteGuid(const TGUID& g) {
    char b[48];
    std::snprintf(b, sizeof b, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3, g.D4[0], g.D4[1],
                  g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
    return b;
}
WordBool Booleen(bool b) { return b ? Vrai : 0; }

// Asks the instrument behind a port's device for its identity (raw 9600 bauds, bounded waits).
bool InterrogerPort(const std::string& chemin, const std::string& attendu) {
    if (chemin.empty()) return false;
    const int fd = ::open(chemin.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(fd, TCSANOW, &t);
    }
    const char requete[] = "IDN?\r";
    bool ok = ::write(fd, requete, sizeof requete - 1) == static_cast<ssize_t>(sizeof requete - 1);
    std::string reponse;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(Entier("delai_port_ms", 1000));
    while (ok && reponse.find('\r') == std::string::npos && std::chrono::steady_clock::now() < fin) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            char tampon[64];
            const ssize_t n = ::read(fd, tampon, sizeof tampon);
            if (n > 0) reponse.append(tampon, static_cast<size_t>(n));
            if (reponse.size() > 256) break;
        }
    }
    ::close(fd);
    return reponse.substr(0, reponse.find('\r')) == attendu;
}

class TPiloteEssai final : public TInterface_Object, public ISpectro, public IOscilloscope, public IAppareilChimie,
                           public IAppareilChimieCommande {
public:
    // Every interface of the kind answers through the one object.
    HRESULT QueryInterface(const TGUID& iid, void** out) noexcept override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const std::string g = Valeur("genre", "oscilloscope");
        if (iid == IUnknown::IID || iid == IAppareilSerie::IID)
            *out = static_cast<IAppareilSerie*>(static_cast<IOscilloscope*>(this));
        else if (iid == IOscilloscope::IID && g == "oscilloscope")
            *out = static_cast<IOscilloscope*>(this);
        else if (iid == IAppareilChimie::IID && g == "chimie")
            *out = static_cast<IAppareilChimie*>(this);
        else if (iid == IAppareilChimieCommande::IID && g == "commande")
            *out = static_cast<IAppareilChimieCommande*>(this);
        else if (iid == ISpectro::IID && g == "spectro")
            *out = static_cast<ISpectro*>(this);
        else
            return E_NOINTERFACE;
        DoAddRef();
        return S_OK;
    }
    uint32_t AddRef() noexcept override { return DoAddRef(); }
    uint32_t Release() noexcept override { return DoRelease(); }

    // IAppareilSerie (one body for the four bases)
    HRESULT Get_IDF(std::string* out) noexcept override { return Texte(out, Valeur("idf", "{00000000-0000-0000-0000-000000000001}")); }
    HRESULT Get_NomModele(std::string* out) noexcept override { return Texte(out, Valeur("modele", "Modèle")); }
    HRESULT Get_NomMarque(std::string* out) noexcept override { return Texte(out, Valeur("marque", "Essai")); }
    HRESULT Get_NomType(std::string* out) noexcept override { return Texte(out, Valeur("type", "Type")); }
    HRESULT Get_Categorie(std::string* out) noexcept override { return Texte(out, Valeur("categorie", "Oscilloscope")); }
    HRESULT Fermer() noexcept override {
        Journal("Fermer");
        return S_OK;
    }
    HRESULT Present(WordBool* out) noexcept override {
        return SafeCall([&] {
            Journal("Present");
            if (Valeur("echec") == "presence") throw std::runtime_error("Défaut de l'appareil");
            std::this_thread::sleep_for(std::chrono::milliseconds(Entier("delai_presence_ms", 0)));
            const std::string p = Valeur("presence", "*");
            bool ok = false;
            if (p == "*")
                ok = true;
            else if (p == "tty")
                ok = InterrogerPort(CheminPortCOM(port_), "PIROX-" + Valeur("genre", "oscilloscope"));
            else
                ok = ("," + p + ",").find("," + std::to_string(port_) + ",") != std::string::npos;
            *out = Booleen(ok);
        });
    }
    HRESULT Get_Port(int32_t* out) noexcept override {
        *out = port_;
        return S_OK;
    }
    HRESULT Set_Port(int32_t port) noexcept override {
        Journal("Set_Port(" + std::to_string(port) + ")");
        port_ = port;
        return S_OK;
    }
    HRESULT Set_Edition(IEdition* edition) noexcept override {
        Journal(std::string("Set_Edition(") + (edition ? "document" : "nil") + ")");
        edition_ = edition;
        return S_OK;
    }
    HRESULT Get_USB(WordBool* out) noexcept override {
        Journal("Get_USB");
        *out = Booleen(Entier("usb", 0) != 0);
        return S_OK;
    }

    // IOscilloscope
    HRESULT Get_AvecMemoire(WordBool* out) noexcept override {
        *out = Booleen(Entier("memoire", 1) != 0);
        return S_OK;
    }
    HRESULT Transferer(WordBool tout, WordBool ajouter, WordBool nouvelle) noexcept override {
        return SafeCall([&] {
            Journal("Transferer(" + std::to_string(tout) + "," + std::to_string(ajouter) + "," + std::to_string(nouvelle) + ")");
            if (Valeur("echec") == "transfert") throw std::runtime_error("Transfert impossible");
            // The scope's memory read: the window's events served, Escape stopping it.
            const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(Entier("delai_transfert_ms", 0));
            while (std::chrono::steady_clock::now() < fin) {
                PiroxTraiterMessages();
                if (PiroxEscapeEnfonce()) throw EArretUtilisateur();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!edition_) return;
            ICourbes2D* courbes = nullptr;
            OleCheck(edition_->Courbes(&courbes));
            ComPtr<ICourbes2D> c = ComPtr<ICourbes2D>::Attach(courbes);
            const int n = tout ? Entier("points", 100) * 2 : Entier("points", 100);
            std::vector<std::string> idfs;
            for (int voie = 1; voie <= 2; ++voie) {
                ICourbe2D* brute = nullptr;
                OleCheck(c->CreationCourbe2DEx("CH" + std::to_string(voie), "t", "{BE8C061A-92EB-4234-8DAD-CA2018A2143C}",
                                               "{69405710-DA29-48F9-BF51-15267642CEF1}", n, Vrai, Vrai, &brute));
                ComPtr<ICourbe2D> courbe = ComPtr<ICourbe2D>::Attach(brute);
                ICourbe1D *x = nullptr, *y = nullptr;
                OleCheck(courbe->Get_X(&x));
                OleCheck(courbe->Get_Y(&y));
                ComPtr<ICourbe1D> cx = ComPtr<ICourbe1D>::Attach(x), cy = ComPtr<ICourbe1D>::Attach(y);
                for (int i = 0; i < n; ++i) {
                    const double t = i * 1e-3;
                    OleCheck(cx->Set_Valeur(t, i));
                    OleCheck(cy->Set_Valeur(voie * std::sin(2 * M_PI * 50 * t), i));
                }
                TGUID idf{};
                OleCheck(courbe->Get_IDF(&idf));
                idfs.push_back(TexteGuid(idf));
            }
            edition_->Avertir(0, 0, "", 5);
            // Each curve on the first graph shown.
            for (const std::string& idf : idfs)
                edition_->Avertir(0, 0, idf + "\r\n" + idf + "\r\n\r\n", 48);
            edition_->Avertir(0, 0, "", 4);
        });
    }
    HRESULT Get_AcquerirAvantTransfert(WordBool* out) noexcept override {
        *out = avantTransfert_;
        return S_OK;
    }
    HRESULT Set_AcquerirAvantTransfert(WordBool v) noexcept override {
        Journal("Set_AcquerirAvantTransfert(" + std::to_string(v) + ")");
        avantTransfert_ = v;
        return S_OK;
    }
    HRESULT Get_AcquisitionAvantTransfertPossible(WordBool* out) noexcept override {
        *out = Booleen(Entier("avant_transfert_possible", 1) != 0);
        return S_OK;
    }
    HRESULT Set_ManagerCourbe(IUnknown* manager) noexcept override {
        Journal(std::string("Set_ManagerCourbe(") + (manager ? "manager" : "nil") + ")");
        return S_OK;
    }

    // IAppareilChimie: groups "g<i>=title|multiple|line1;line2"
    HRESULT Get_NbGroupe(int32_t* out) noexcept override {
        *out = Entier("groupes", 0);
        return S_OK;
    }
    HRESULT Get_TitreGroupe(int32_t g, std::string* out) noexcept override { return Texte(out, Champ(g, 0)); }
    HRESULT Get_ChoixGroupe(int32_t g, std::string* out) noexcept override {
        std::string s = Champ(g, 2);
        for (char& c : s)
            if (c == ';') c = '\n';
        return Texte(out, s);
    }
    HRESULT Get_GroupeMultiple(int32_t g, WordBool* out) noexcept override {
        *out = Booleen(Champ(g, 1) == "1");
        return S_OK;
    }
    HRESULT Get_NbChoix(int32_t g, int32_t* out) noexcept override {
        const std::string s = Champ(g, 2);
        *out = s.empty() ? 0 : 1 + static_cast<int32_t>(std::count(s.begin(), s.end(), ';'));
        return S_OK;
    }
    HRESULT Get_ValeurGroupe(int32_t g, int32_t* out) noexcept override {
        *out = valeurs_[g];
        return S_OK;
    }
    HRESULT Set_ValeurGroupe(int32_t g, int32_t v) noexcept override {
        Journal("Set_ValeurGroupe(" + std::to_string(g) + "," + std::to_string(v) + ")");
        if (Valeur("refus_groupe") == std::to_string(g)) {
            return SafeCall([] { throw std::runtime_error("Valeur refusée"); });
        }
        valeurs_[g] = v;
        return S_OK;
    }

    // ISpectro: capabilities from lo_min, lo_max, pas_min, intervalle_min (nm, s), the flags absorbance,
    // transmission, calibration_lo, ligne_base, spectre_defaut, porte_cuve, sipper, temps_reel (0|1)
    // and positions; the calibration is compulsory from calibration_obligatoire_des nm on; the
    // previous baseline is valid when ligne_base_valide=1.
    HRESULT LigneDeBasePrecedenteValide(int32_t d, int32_t f, int32_t p, WordBool* out) noexcept override {
        Journal("LigneDeBasePrecedenteValide(" + std::to_string(d) + "," + std::to_string(f) + "," + std::to_string(p) + ")");
        *out = Booleen(Entier("ligne_base_valide", 0) != 0);
        return S_OK;
    }
    HRESULT Set_MesureAbsorbance(WordBool v) noexcept override { return Note("Set_MesureAbsorbance", v); }
    HRESULT Set_MesureTransmission(WordBool v) noexcept override { return Note("Set_MesureTransmission", v); }
    HRESULT CalibrationFacultative(int32_t lo, WordBool* out) noexcept override {
        *out = Booleen(lo < Entier("calibration_obligatoire_des", 100000));
        return S_OK;
    }
    HRESULT Get_Capacites(TCapacitesSpectro* out) noexcept override {
        *out = TCapacitesSpectro{};
        uint8_t* o = out->Octets;
        auto octet = [&](int offset, const char* cle, int defaut) { o[offset] = Entier(cle, defaut) ? 1 : 0; };
        auto entier = [&](int offset, const char* cle, int defaut) {
            const uint32_t v = static_cast<uint32_t>(Entier(cle, defaut));
            for (int k = 0; k < 4; ++k) o[offset + k] = static_cast<uint8_t>(v >> (8 * k));
        };
        octet(0, "absorbance", 1);
        octet(1, "transmission", 1);
        octet(2, "calibration_lo", 1);
        octet(4, "ligne_base", 1);
        entier(5, "lo_max", 1000);
        entier(9, "lo_min", 340);
        entier(13, "pas_min", 1);
        entier(17, "intervalle_min", 1);
        octet(21, "spectre_defaut", 0);
        octet(22, "porte_cuve", 0);
        octet(25, "porte_cuve", 0);
        octet(24, "sipper", 0);
        octet(27, "sipper", 0);
        entier(28, "positions", 1);
        octet(49, "temps_reel", 1);
        return S_OK;
    }
    HRESULT AllerPosition(int32_t p) noexcept override { return Note("AllerPosition", p); }
    HRESULT Get_PositionReference(int32_t* out) noexcept override { return Entier32(out, reference_); }
    HRESULT Set_PositionReference(int32_t v) noexcept override {
        reference_ = v;
        return Note("Set_PositionReference", v);
    }
    HRESULT Get_PositionEchantillon(int32_t* out) noexcept override { return Entier32(out, echantillon_); }
    HRESULT Set_PositionEchantillon(int32_t v) noexcept override {
        echantillon_ = v;
        return Note("Set_PositionEchantillon", v);
    }
    HRESULT Get_VolumeMort(int32_t* out) noexcept override { return Entier32(out, volumeMort_); }
    HRESULT Set_VolumeMort(int32_t v) noexcept override {
        volumeMort_ = v;
        return Note("Set_VolumeMort", v);
    }
    HRESULT Get_VolumeAspiration(int32_t* out) noexcept override { return Entier32(out, aspiration_); }
    HRESULT Set_VolumeAspiration(int32_t v) noexcept override {
        aspiration_ = v;
        return Note("Set_VolumeAspiration", v);
    }
    HRESULT Get_DelaiMesure(int32_t* out) noexcept override { return Entier32(out, delai_); }
    HRESULT Set_DelaiMesure(int32_t v) noexcept override {
        delai_ = v;
        return Note("Set_DelaiMesure", v);
    }
    HRESULT Get_VolumeRincage(int32_t* out) noexcept override { return Entier32(out, rincage_); }
    HRESULT Set_VolumeRincage(int32_t v) noexcept override {
        rincage_ = v;
        return Note("Set_VolumeRincage", v);
    }
    HRESULT Get_NomPosition(int32_t p, std::string* out) noexcept override { return Texte(out, "Cuve " + std::to_string(p)); }
    HRESULT Rincer() noexcept override {
        Journal("Rincer");
        return S_OK;
    }
    // A lamp spectrum from 350 to 850 nm: a broad band at 550 nm and two narrow lines at 450 and 650 nm,
    // in proportion to the integration time.
    HRESULT LireSpectre(double* ordonnees, double* longueursOnde, int32_t* temps, int32_t* nbPoints, WordBool gainAuto,
                        WordBool* saturation, WordBool* out) noexcept override {
        if (gainAuto) *temps = 100;
        const int n = std::clamp(Entier("points", 1001), 2, static_cast<int>(NbPointsSpectreMax));
        const double echelle = std::max(1, *temps) / 100.0;
        for (int i = 0; i < n; ++i) {
            const double nm = 350.0 + i * (500.0 / (n - 1));
            longueursOnde[i] = nm * 1e-9;
            ordonnees[i] = echelle * (4000 * std::exp(-std::pow((nm - 550.0) / 40.0, 2)) +
                                      9000 * std::exp(-std::pow((nm - 450.0) / 2.0, 2)) +
                                      6000 * std::exp(-std::pow((nm - 650.0) / 2.0, 2)));
        }
        *nbPoints = n;
        *saturation = 0;
        *out = Vrai;
        return S_OK;
    }
    HRESULT ArreterSpectre() noexcept override {
        Journal("ArreterSpectre");
        return S_OK;
    }
    HRESULT ChargerCorrection(const std::string& f) noexcept override {
        Journal("ChargerCorrection(" + f + ")");
        return S_OK;
    }

private:
    static HRESULT Texte(std::string* out, const std::string& v) {
        if (!out) return E_POINTER;
        *out = v;
        return S_OK;
    }
    static HRESULT Note(const std::string& appel, int32_t v) {
        Journal(appel + "(" + std::to_string(v) + ")");
        return S_OK;
    }
    static HRESULT Entier32(int32_t* out, int32_t v) {
        *out = v;
        return S_OK;
    }
    // Field k of "g<g>=title|multiple|choices".
    static std::string Champ(int32_t g, int k) {
        std::string s = Valeur("g" + std::to_string(g));
        for (int i = 0; i < k; ++i) {
            const size_t p = s.find('|');
            if (p == std::string::npos) return std::string();
            s = s.substr(p + 1);
        }
        return s.substr(0, s.find('|'));
    }

    int32_t port_ = 0;
    IEdition* edition_ = nullptr;
    WordBool avantTransfert_ = 0;
    std::map<int32_t, int32_t> valeurs_;
    int32_t reference_ = 1, echantillon_ = 2, volumeMort_ = 300, aspiration_ = 500, delai_ = 2, rincage_ = 1000;
};
} // namespace

extern "C" {
#ifndef PILOTE_SANS_CREATE
__attribute__((visibility("default"))) void Fct_Create(IUnknown** out) {
    Journal("Fct_Create");
    if (Valeur("echec") == "create") throw std::runtime_error("Création impossible");
    ComPtr<IOscilloscope> p(new TPiloteEssai);
    *out = static_cast<IAppareilSerie*>(p.Detach());
}
#endif
#ifndef PILOTE_SANS_VERSION
__attribute__((visibility("default"))) const char* Fct_Version() {
    static const std::string v = Valeur("version", "5.0.1.0");
    return v.c_str();
}
#endif
}
