/*
 * Writes the bound object as XML by appending to a single string, from the opening tag to the
 * closing one. Properties named in fintag become attributes, the other simple ones become child
 * elements, and object properties are written by the engine that CacheXML returns, into the same
 * string. Lines of a string list or items of a collection follow the properties. The tag and the
 * object must be set before writing starts.
 */
#include "core/base/xml/customxmlrtti.h"

#include "core/base/langue/messages.h"
#include "core/base/xml/collection.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/sortiexml.h"
#include "core/base/xml/stringlist.h"
#include "core/base/xml/textexml.h"

#include <algorithm>

namespace {
// Splits at commas, trims, converts to ASCII upper case and drops empty names: " a,,b " gives A
// and B. AjouteXML compares exactly, so a property name holding a lower-case ASCII letter never
// matches.
std::vector<std::string> NomsAttributs(const std::string& liste) {
    std::vector<std::string> noms;
    size_t debut = 0;
    while (debut <= liste.size()) {
        size_t v = liste.find(',', debut);
        std::string nom = textexml::MajusculesAscii(textexml::Trim(
            std::string_view(liste).substr(debut, v == std::string::npos ? std::string::npos : v - debut)));
        if (!nom.empty()) noms.push_back(nom);
        if (v == std::string::npos) break;
        debut = v + 1;
    }
    return noms;
}

void AjouteAttribut(std::string& s, std::string_view valeur) {
    for (char c : valeur) {
        if (c == '"')
            s += "&quot;";
        else if (c == '&')
            s += "&amp;";
        else if (c == '<')
            s += "&lt;";
        else if (c == '>')
            s += "&gt;";
        else
            s += c;
    }
}
} // namespace

std::string TCustomXMLRTTI::XML() {
    std::string s;
    // The same object is usually written again at about the same size.
    s.reserve(tailleIndicative_);
    AjouteXML(s);
    // One eighth of slack is kept for the next call: 8000 bytes written reserve 9000.
    tailleIndicative_ = s.size() + s.size() / 8;
    return s;
}

void TCustomXMLRTTI::AjouteXML(std::string& s) {
    std::vector<std::string> attributs = NomsAttributs(fintag);
    auto enAttribut = [&](const std::string& nom, TTypeKind kind) {
        // An object property stays a child element even when fintag names it, since an attribute
        // can't hold nested XML.
        return kind != tkClass && std::find(attributs.begin(), attributs.end(), nom) != attributs.end();
    };

    s += '<';
    s += ftag;
    if (fshowtype) {
        s += " TYPE=\"";
        s += ftagclasstype;
        s += '"';
    }
    if (!fobjid.empty()) {
        s += " ID=\"";
        AjouteAttribut(s, fobjid);
        s += '"';
    }
    if (!attributs.empty()) {
        for (const auto& [nom, p] : props) {
            if (!enAttribut(nom, p->Kind)) continue;
            s += ' ';
            s += nom;
            s += "=\"";
            AjouteAttribut(s, PropertyValue(nom));
            s += "\" ";
        }
    }
    s += ">\r\n";

    // Without a bound object the element has no content, but its closing tag is still written.
    if (fobj) {
        for (const auto& [nom, p] : props) {
            if (enAttribut(nom, p->Kind)) continue;
            if (p->Kind != tkClass) {
                s += " <";
                s += nom;
                s += '>';
                // A direct writer for the property takes precedence and appends to s itself.
                // Otherwise XMLBrut text goes in unescaped, as it is already markup, and the rest
                // is escaped.
                if (const TAjoutFlux* flux = sortiexml::Flux(*p))
                    (*flux)(*fobj, s);
                else if (p->XMLBrut)
                    s += PropertyValue(nom);
                else
                    textexml::AjouteEchappe(s, PropertyValue(nom));
                s += "</";
                s += nom;
                s += ">\r\n";
                TSortieXML::Vide(s);
                continue;
            }
            TPersistent* enfant = std::get<TPersistent*>(p->Lire(*fobj));
            // A null object property leaves no element at all, not an empty one.
            if (!enfant) continue;
            TCustomXMLRTTI& cache = CacheXML();
            try {
                cache.ftag = nom;
                cache.SetRTTIObject(enfant);
                cache.AjouteXML(s);
            } catch (...) {
                // When errors are renamed at several nested levels, each level replaces the
                // message below it, so the outermost property is the one named.
                if (!RenommeErreurEnfant()) throw;
                throw EErreurXML(MsgErrorOutputtingProperty() + "[" + nom + "]");
            }
        }

        if (auto* liste = dynamic_cast<TStringList*>(fobj)) {
            for (size_t k = 0; k < liste->Lignes.size(); ++k) {
                s += "<LINE INDEX=\"";
                s += std::to_string(k);
                s += "\">";
                textexml::AjouteEchappe(s, liste->Lignes[k]);
                s += "</LINE>";
            }
        } else if (auto* collection = dynamic_cast<TCollection*>(fobj)) {
            // The tag is the collection's item class name without its first letter, so
            // TCollectionItem gives CollectionItem. Items of derived classes get this same tag.
            std::string tagItem = collection->ItemClass().Nom().substr(1);
            for (int k = 0; k < collection->Count(); ++k) {
                TCollectionItem* item = collection->Items(k);
                if (!item) continue;
                TCustomXMLRTTI& cache = CacheXML();
                cache.ftag = tagItem;
                cache.SetRTTIObject(item);
                cache.AjouteXML(s);
            }
        }
    }

    s += "</";
    s += ftag;
    s += ">\r\n";
}
