/*
 * Parses the text of an element into a tree of nodes and writes such a tree back as text. SetXML
 * scans the characters once, gathers the text between tags, and moves a current-node pointer down
 * on an opening tag and up on a closing one. Bodies and attribute values stay in their escaped
 * form in both directions, so unescaping is left to the caller. A parent owns its children, and
 * the plain pointer back to the parent is what lets a closing tag climb.
 */
#include "core/base/xml/middlexnode.h"

#include "core/base/langue/i18n.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/textexml.h"

std::string TMiddleXNode::Attribut(std::string_view nom) const {
    // The first match wins when a name is repeated, and an attribute with an empty value reads the
    // same as an absent one.
    for (const auto& [n, v] : fproperties)
        if (n == nom) return v;
    return {};
}

TMiddleXNode* TMiddleXNode::AddChildNode() {
    auto enfant = std::make_unique<TMiddleXNode>();
    // The flag is copied once, at creation, so it must be set on the root before parsing to reach
    // the descendants.
    enfant->fshort = fshort;
    enfant->fparent = this;
    fchildren.push_back(std::move(enfant));
    // The pointer stays valid when more children are added: the vector moves the owning pointers,
    // not the nodes.
    return fchildren.back().get();
}

int TMiddleXNode::IndexByName(std::string_view tag) const {
    for (size_t k = 0; k < fchildren.size(); ++k)
        if (textexml::EgalSansCasseAscii(fchildren[k]->ftag, tag)) return static_cast<int>(k);
    return -1;
}

void TMiddleXNode::DeleteChildNode(int index) {
    if (index >= 0 && index < ChildNodeCount()) fchildren.erase(fchildren.begin() + index);
}

void TMiddleXNode::Vide() {
    fbody.clear();
    fchildren.clear();
    fproperties.clear();
    ftag.clear();
}

void TMiddleXNode::NomEtAttributs(std::string_view jeton) {
    size_t blanc = jeton.find(' ');
    ftag = std::string(jeton.substr(0, blanc));
    fproperties.clear();
    if (blanc == std::string_view::npos) return;
    std::string attributs(textexml::Trim(jeton.substr(blanc + 1)));
    // The added blank ends the last piece, so the loop needs no case for it: Item TYPE="TFoo"
    // gives the tag Item and the attribute TYPE with value TFoo.
    attributs += ' ';
    size_t debut = 0;
    for (size_t p = attributs.find(' '); p != std::string::npos;
         debut = p + 1, p = attributs.find(' ', debut)) {
        std::string_view piece = std::string_view(attributs).substr(debut, p - debut);
        size_t egal = piece.find('=');
        std::string_view nom = piece.substr(0, egal);
        std::string_view valeur =
            egal == std::string_view::npos ? std::string_view() : piece.substr(egal + 1);
        if (!valeur.empty() && valeur.front() == '"') valeur.remove_prefix(1);
        if (!valeur.empty() && valeur.back() == '"') valeur.remove_suffix(1);
        // Two blanks in a row give an empty piece, which is dropped here.
        if (nom.empty()) continue;
        fproperties.emplace_back(std::string(nom), std::string(valeur));
    }
}

void TMiddleXNode::SetXML(std::string_view texte) {
    if (!fbuild) return;
    Vide();
    TMiddleXNode* courant = this;
    int profondeur = 0;
    std::string donnees;

    auto jetonBalise = [&](std::string_view jeton) {
        size_t barre = jeton.find('/');
        bool vide = barre != std::string_view::npos && barre == jeton.size() - 1 && barre != 0;
        if (!jeton.empty() && jeton.front() == '/') {
            courant->fbody = std::string(textexml::Trim(donnees));
            donnees.clear();
            // A node without a parent stays current, so a surplus closing tag cannot climb above
            // the root.
            if (courant->fparent) {
                courant = courant->fparent;
                --profondeur;
            }
        } else if (vide) {
            TMiddleXNode* enfant = courant->AddChildNode();
            enfant->fbuild = false;
            enfant->NomEtAttributs(jeton.substr(0, jeton.size() - 1));
            donnees.clear();
        } else if (!jeton.empty() && jeton.front() == '?') {
            // Processing instruction (XML declaration): ignored.
        } else {
            // Vide left the tag empty, which is how the first opening tag comes to name this node
            // instead of adding a child.
            if (!courant->ftag.empty()) {
                // The root counts as depth 0: 256 open levels below it pass and the next one
                // throws. The limit also bounds the recursion of AjouteXML over the tree.
                if (++profondeur > ProfondeurMax)
                    throw EErreurXML(i18n::_("Texte XML endommagé : imbrication trop profonde."));
                TMiddleXNode* enfant = courant->AddChildNode();
                enfant->fbuild = false;
                courant = enfant;
            }
            courant->NomEtAttributs(jeton);
        }
    };

    bool dansBalise = false;
    size_t debut = 0;
    for (size_t k = 0; k < texte.size(); ++k) {
        char c = texte[k];
        if (c == '<') {
            if (k > debut) donnees.append(texte.data() + debut, k - debut);
            dansBalise = true;
            debut = k + 1;
        } else if (c == '>') {
            if (k > debut) {
                if (dansBalise)
                    jetonBalise(texte.substr(debut, k - debut));
                else
                    donnees.append(texte.data() + debut, k - debut);
            }
            dansBalise = false;
            debut = k + 1;
        }
    }
    if (debut < texte.size()) {
        if (dansBalise)
            jetonBalise(texte.substr(debut));
        else
            donnees.append(texte.data() + debut, texte.size() - debut);
    }
}

void TMiddleXNode::AjouteXML(std::string& s) const {
    std::string attributs;
    for (const auto& [nom, valeur] : fproperties) {
        attributs += ' ';
        attributs += nom;
        attributs += "=\"";
        attributs += valeur;
        attributs += '"';
    }
    if (!fchildren.empty() || !fbody.empty()) {
        s += '<';
        s += ftag;
        s += attributs;
        s += '>';
        s += fbody;
        for (const auto& enfant : fchildren)
            enfant->AjouteXML(s);
        s += "</";
        s += ftag;
        s += ">\r\n";
    } else if (fshort) {
        // An empty node whose tag is blank writes nothing, rather than a tag without a name.
        if (textexml::Trim(ftag).empty()) return;
        s += '<';
        s += ftag;
        s += attributs;
        s += " />\r\n";
    } else {
        s += '<';
        s += ftag;
        s += attributs;
        s += "></";
        s += ftag;
        s += ">\r\n";
    }
}

std::string TMiddleXNode::XML() const {
    std::string s;
    AjouteXML(s);
    return s;
}

// Gives the content without the element's own tags: a body of 12 with no child gives 12, and each
// child adds its whole element followed by CR LF.
std::string TMiddleXNode::StoredValue() const {
    if (fchildren.empty() && fbody.empty()) return {};
    std::string s = fbody;
    for (const auto& enfant : fchildren)
        enfant->AjouteXML(s);
    return s;
}
