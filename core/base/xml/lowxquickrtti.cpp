#include "core/base/xml/lowxquickrtti.h"

#include "core/base/langue/i18n.h"
#include "core/base/xml/collection.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/stringlist.h"
#include "core/base/xml/textexml.h"

#include <string>
#include <vector>

namespace {

std::string Balise(std::string_view avant, std::string_view nom, std::string_view apres) {
    std::string s;
    s.reserve(avant.size() + nom.size() + apres.size());
    s.append(avant).append(nom).append(apres);
    return s;
}

// The element's text, from which nested object elements are taken out once read (as ranges, without
// copying the text: a curve block holds megabytes). A match that starts in a removed range or runs
// into one is not a match.
class TTexteTroue {
public:
    explicit TTexteTroue(std::string_view t) : t_(t) {}
    std::string_view Texte() const { return t_; }
    size_t Taille() const { return t_.size(); }

    size_t Cherche(std::string_view motif, size_t depuis) const {
        for (;;) {
            size_t p = t_.find(motif, depuis);
            if (p == std::string_view::npos) return p;
            size_t saut = Saut(p, motif.size());
            if (saut == 0) return p;
            depuis = saut;
        }
    }
    void Retire(size_t debut, size_t fin) {
        auto it = retires_.begin();
        while (it != retires_.end() && it->first < debut)
            ++it;
        retires_.insert(it, {debut, fin});
    }

private:
    // 0 when [p, p + n) touches no removed range; otherwise where to search again.
    size_t Saut(size_t p, size_t n) const {
        for (const auto& [d, f] : retires_)
            if (p < f && p + n > d) return p < d ? p + 1 : f;
        return 0;
    }

    std::string_view t_;
    std::vector<std::pair<size_t, size_t>> retires_;
};

// Position of the first start tag of an element named nom ("<" + nom followed by ">" or a blank)
// at or after debut; npos when none.
size_t CherchePremiereBalise(const TTexteTroue& texte, std::string_view nom, size_t debut) {
    std::string ouvrante = Balise("<", nom, "");
    for (;;) {
        size_t p = texte.Cherche(ouvrante, debut);
        if (p == std::string_view::npos) return p;
        size_t apres = p + ouvrante.size();
        if (apres < texte.Taille() && (texte.Texte()[apres] == '>' || texte.Texte()[apres] == ' ')) return p;
        debut = p + 1;
    }
}

// Element named nom from its start tag at or after debut to the end of the first following end tag.
struct TElement {
    size_t debut = std::string_view::npos; // start of "<nom"
    size_t contenu = 0;                    // after the start tag's ">"
    size_t finContenu = 0;                 // start of "</nom>"
    size_t fin = 0;                        // after "</nom>"
    bool Trouve() const { return debut != std::string_view::npos; }
};

TElement ChercheElement(const TTexteTroue& texte, std::string_view nom, size_t depuis) {
    TElement e;
    size_t p = CherchePremiereBalise(texte, nom, depuis);
    if (p == std::string_view::npos) return e;
    size_t chevron = texte.Cherche(">", p);
    if (chevron == std::string_view::npos) return e;
    std::string fermante = Balise("</", nom, ">");
    size_t f = texte.Cherche(fermante, chevron + 1);
    if (f == std::string_view::npos) return e;
    e.debut = p;
    e.contenu = chevron + 1;
    e.finContenu = f;
    e.fin = f + fermante.size();
    return e;
}

// Every element named nom, in document order, each taken out of the search once found.
std::vector<TElement> TousLesElements(const TTexteTroue& texte, std::string_view nom, size_t depuis) {
    std::vector<TElement> elements;
    for (;;) {
        TElement e = ChercheElement(texte, nom, depuis);
        if (!e.Trouve()) return elements;
        elements.push_back(e);
        depuis = e.fin;
    }
}

// TYPE attribute of a start tag: the tag ends at the first ">" outside double quotes, the attribute
// name is matched without regard to case, the value is the text between the double quotes.
std::string AttributType(std::string_view balise) {
    bool guillemets = false;
    size_t fin = balise.size();
    for (size_t k = 0; k < balise.size(); ++k) {
        if (balise[k] == '"')
            guillemets = !guillemets;
        else if (balise[k] == '>' && !guillemets) {
            fin = k;
            break;
        }
    }
    balise = balise.substr(0, fin);
    size_t k = 0;
    while (k < balise.size()) {
        size_t blanc = balise.find(' ', k);
        if (blanc == std::string_view::npos) return {};
        size_t nom = blanc + 1;
        while (nom < balise.size() && balise[nom] == ' ')
            ++nom;
        size_t egal = balise.find('=', nom);
        if (egal == std::string_view::npos) return {};
        std::string_view n = textexml::Trim(balise.substr(nom, egal - nom));
        size_t q1 = balise.find('"', egal);
        if (q1 == std::string_view::npos) return {};
        size_t q2 = balise.find('"', q1 + 1);
        if (q2 == std::string_view::npos) return {};
        if (textexml::EgalSansCasseAscii(n, "TYPE")) return std::string(balise.substr(q1 + 1, q2 - q1 - 1));
        k = q2 + 1;
    }
    return {};
}

} // namespace

void TLowXQuickRTTI::ChargeXML(std::string_view texte) {
    if (!fobj) return;

    // The object's element: from "<tag " to the end of the first following "</tag>".
    std::string_view vue;
    {
        size_t d = texte.find("<" + ftag + " ");
        std::string fermante = "</" + ftag + ">";
        size_t f = d == std::string_view::npos ? d : texte.find(fermante, d);
        if (f != std::string_view::npos) vue = texte.substr(d, f + fermante.size() - d);
    }
    TTexteTroue element(vue);
    // Properties are searched after the object's own start tag.
    size_t corps = vue.empty() ? 0 : vue.find('>') + 1;
    if (corps == 0 || corps > vue.size()) corps = vue.size();

    for (const auto& [nom, p] : props) {
        if (p->Kind == tkClass) {
            std::string fermante = "</" + nom + ">";
            size_t d = element.Cherche("<" + nom + " ", corps);
            if (d == std::string::npos) continue;
            size_t f = element.Cherche(fermante, d);
            if (f == std::string::npos) continue;
            f += fermante.size();
            TPersistent* objet = std::get<TPersistent*>(p->Lire(*fobj));
            if (objet) {
                TCustomXMLRTTI& cache = CacheXML();
                cache.SetTagName(nom);
                cache.SetRTTIObject(objet);
                cache.SetXML(vue.substr(d, f - d));
            }
            element.Retire(d, f);
        } else {
            TElement e = ChercheElement(element, nom, corps);
            if (!e.Trouve()) continue;
            std::string_view valeur = vue.substr(e.contenu, e.finContenu - e.contenu);
            SetPropertyValue(nom, p->XMLBrut ? std::string(valeur) : textexml::Desechappe(valeur));
        }
    }

    if (auto* liste = dynamic_cast<TStringList*>(fobj)) {
        liste->Clear();
        for (const TElement& e : TousLesElements(element, "LINE", corps))
            liste->Add(textexml::Desechappe(vue.substr(e.contenu, e.finContenu - e.contenu)));
    } else if (auto* collection = dynamic_cast<TCollection*>(fobj)) {
        collection->Clear();
        std::string tagItem = collection->ItemClass().Nom().substr(1);
        std::vector<TElement> elements = TousLesElements(element, tagItem, corps);
        std::vector<TCollectionItem*> items;
        items.reserve(elements.size());
        for (const TElement& e : elements) {
            std::string type = AttributType(vue.substr(e.debut, e.fin - e.debut));
            const TClasseInfo* classe = type.empty() ? &collection->ItemClass() : GetClass(type);
            if (!classe) throw EErreurXML("Error Handling class [" + type + "]");
            items.push_back(collection->AjouteItem(*classe));
        }
        for (size_t k = 0; k < items.size(); ++k) {
            TCustomXMLRTTI& cache = CacheXML();
            cache.SetTagName(tagItem);
            cache.SetRTTIObject(items[k]);
            cache.SetXML(vue.substr(elements[k].debut, elements[k].fin - elements[k].debut));
        }
    }
}
