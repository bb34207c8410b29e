#include "core/base/xml/interface_objectsauvegarde.h"

#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "core/base/texte/pagecode.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/fichierblocs.h"
#include "core/base/xml/lowxquickrtti.h"
#include "core/base/xml/middlexquickrtti.h"
#include "core/base/xml/xmlaware.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>

const TClasseInfo& TInterface_ObjectSauvegarde::StaticClassInfo() {
    static const TClasseInfo info("TInterface_ObjectSauvegarde", &TPersistent::StaticClassInfo(), nullptr,
                                  {});
    return info;
}

TInterface_ObjectSauvegarde::TInterface_ObjectSauvegarde() = default;

TCustomXMLRTTI* TInterface_ObjectSauvegarde::Moteur() const {
    if (!fq) fq = std::make_unique<TMiddleXQuickRTTI>();
    return fq.get();
}

void TInterface_ObjectSauvegarde::AssignTo(TInterface_ObjectSauvegarde* Dest) {
    std::string texte = i18n::_("Impossible d'affecter %s à %s");
    auto remplace = [&texte](const std::string& par) {
        size_t p = texte.find("%s");
        if (p != std::string::npos) texte.replace(p, 2, par);
    };
    remplace(ClassName());
    remplace(Dest ? Dest->ClassName() : std::string("nil"));
    throw EConvertError(texte);
}

void TInterface_ObjectSauvegarde::Assign(TInterface_ObjectSauvegarde* Source) {
    if (!Source) {
        std::string texte = i18n::_("Impossible d'affecter %s à %s");
        size_t p = texte.find("%s");
        if (p != std::string::npos) texte.replace(p, 2, "nil");
        p = texte.find("%s");
        if (p != std::string::npos) texte.replace(p, 2, ClassName());
        throw EConvertError(texte);
    }
    Source->AssignTo(this);
}

std::string TInterface_ObjectSauvegarde::GetNamePath() const {
    std::string nom = ClassName();
    if (TPersistent* owner = GetOwner()) {
        if (auto* o = dynamic_cast<TInterface_ObjectSauvegarde*>(owner)) return o->GetNamePath() + "." + nom;
    }
    return nom;
}

std::string TInterface_ObjectSauvegarde::SaveToXML(const std::string& sTagName) {
    return xml_detail::SaveToXML(Moteur(), *this, sTagName);
}

void TInterface_ObjectSauvegarde::LoadFromXML(const std::string& sTagName, std::string_view sXML) {
    xml_detail::LoadFromXML(Moteur(), *this, sTagName, sXML);
}

void TInterface_ObjectSauvegarde::PasserMoteurRapide() {
    fq = std::make_unique<TLowXQuickRTTI>();
}

std::string TInterface_ObjectSauvegarde::GetDataXML(const std::string& aTag) {
    BeforeGet();
    std::string xml = SaveToXML(aTag);
    AfterGet();
    return xml;
}

void TInterface_ObjectSauvegarde::SetDataXML(const std::string& aTag, std::string_view Value) {
    BeforeSet();
    size_t d = Value.find("<" + aTag);
    if (d == std::string_view::npos) return;
    std::string fermante = "</" + aTag + ">";
    size_t f = Value.find(fermante, d);
    // Only one of the two tags: nothing is loaded.
    if (f == std::string_view::npos) return;
    LoadFromXML(aTag, Value.substr(d, f + fermante.size() - d));
    AfterSet();
}

namespace {
// A file this large is read in pieces keeping only what SetDataXML cuts out of it: from the first
// "<" + tag to the end of the first closing tag after it, so that the blocks of a document of
// gigabytes are read without holding its text. UTF-16 after the byte-order mark; else UTF-8 when every
// byte read (from the start of the file to the piece holding the block's end) is valid UTF-8, as the
// document's open decides, and Windows-1252 otherwise. False: smaller.
constexpr uint64_t TailleBlocSeul = uint64_t{64} << 20;

// Checks bytes given in pieces cut anywhere: valid UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF) so far.
class TControleUtf8 {
public:
    bool Valide() const { return valide_; }
    // The end of the file: a sequence cut by it is not valid.
    void Termine() {
        if (!suite_.empty()) valide_ = false;
    }
    void Ajoute(std::string_view o) {
        if (!valide_) return;
        const auto* p = reinterpret_cast<const unsigned char*>(o.data());
        const size_t n = o.size();
        size_t k = 0;
        if (!suite_.empty()) {
            const size_t total = LongueurSequenceUtf8(static_cast<unsigned char>(suite_[0]));
            k = std::min(total - suite_.size(), n);
            suite_.append(o.substr(0, k));
            if (suite_.size() < total) return;
            valide_ = SequenceUtf8Valide(reinterpret_cast<const unsigned char*>(suite_.data()), total);
            suite_.clear();
            if (!valide_) return;
        }
        while (k < n) {
            for (uint64_t w; k + 8 <= n; k += 8) {
                std::memcpy(&w, p + k, 8);
                if (w & 0x8080808080808080u) break;
            }
            while (k < n && p[k] < 0x80) ++k;
            if (k == n) break;
            const size_t l = LongueurSequenceUtf8(p[k]);
            if (l == 0) {
                valide_ = false;
                return;
            }
            if (k + l > n) {
                suite_.assign(o.substr(k));
                for (size_t i = 1; i < suite_.size(); ++i)
                    if ((static_cast<unsigned char>(suite_[i]) & 0xC0) != 0x80) valide_ = false;
                return;
            }
            if (!SequenceUtf8Valide(p + k, l)) {
                valide_ = false;
                return;
            }
            k += l;
        }
    }

private:
    std::string suite_;
    bool valide_ = true;
};

bool LitBloc(const std::string& nom, const std::string& tag, std::string& texte, uint64_t& taille) {
    fichierentree::TFichierEntree f(nom);
    if (f.Refus() != fichierentree::TRefus::Aucun || f.Taille() < TailleBlocSeul) return false;
    if (::flock(f.fd(), LOCK_SH | LOCK_NB) != 0)
        throw EErreurXML(i18n::_("Le fichier est utilisé par un autre programme : ") + nom);
    std::string tampon(size_t{1} << 20, '\0');
    unsigned char marque[2] = {0, 0};
    const bool utf16 = ::read(f.fd(), marque, 2) == 2 && marque[0] == 0xFF && marque[1] == 0xFE;
    if (!utf16 && ::lseek(f.fd(), 0, SEEK_SET) != 0)
        throw fichierentree::EFichierEntree(fichierentree::TRefus::Illisible, nom);
    taille = f.Taille();
    const std::string ouvrante = "<" + tag, fermante = "</" + tag + ">";
    fichierblocs::TDecodeurUtf16LE decodeur;
    TControleUtf8 utf8;
    // Without the UTF-16 mark the block is kept as its bytes and converted once its encoding is known.
    auto texteFinal = [&] {
        if (!utf16 && !utf8.Valide()) texte = AnsiVersUtf8(texte);
    };
    std::string morceau, attente;
    bool dedans = false;
    texte.clear();
    for (;;) {
        const ssize_t r = ::read(f.fd(), tampon.data(), tampon.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw fichierentree::EFichierEntree(fichierentree::TRefus::Illisible, nom);
        morceau.clear();
        if (!utf16) {
            morceau.assign(tampon.data(), static_cast<size_t>(r));
            if (r == 0)
                utf8.Termine();
            else
                utf8.Ajoute(morceau);
        } else if (r == 0)
            decodeur.Termine(morceau);
        else
            decodeur.Ajoute(std::string_view(tampon.data(), static_cast<size_t>(r)), morceau);
        if (!dedans) {
            // The end of the previous piece may hold the start of the opening.
            attente += morceau;
            const size_t d = attente.find(ouvrante);
            if (d == std::string::npos) {
                attente.erase(0, attente.size() > ouvrante.size() ? attente.size() - ouvrante.size() : 0);
            } else {
                texte = attente.substr(d);
                attente.clear();
                dedans = true;
            }
        } else {
            texte += morceau;
        }
        if (dedans) {
            const size_t depuis = texte.size() > morceau.size() + fermante.size() ? texte.size() - morceau.size() - fermante.size() : 0;
            const size_t fin = texte.find(fermante, depuis);
            if (fin != std::string::npos) {
                texte.resize(fin + fermante.size());
                texteFinal();
                return true;
            }
        }
        if (r == 0) break;
    }
    // Without its closing tag nothing is loaded, as from the whole text.
    texte.clear();
    return true;
}
} // namespace

void TInterface_ObjectSauvegarde::Lire(const std::string& aNomFichier, const std::string& aTag) {
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
    if (LitBloc(aNomFichier, aTag, texte, taille)) {
        SetDataXML(aTag, texte);
        return;
    }
    if (!fichierblocs::LitTexte(aNomFichier, texte, taille, bom))
        throw EErreurXML(i18n::_("Impossible d'ouvrir le fichier : ") + aNomFichier);
    if (taille < 2) throw EErreurXML(i18n::_("Fichier trop court : ") + aNomFichier);
    SetDataXML(aTag, texte);
}

void TInterface_ObjectSauvegarde::Ecrire(const std::string& aNomFichier, const std::string& aTag,
                                         bool Overwrite) {
    std::string texte = GetDataXML(aTag);
    fichierblocs::EcritFichier(aNomFichier, {texte}, Overwrite);
}
