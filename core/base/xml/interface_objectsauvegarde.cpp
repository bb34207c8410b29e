#include "core/base/xml/interface_objectsauvegarde.h"

#include "core/base/langue/i18n.h"
#include "core/base/texte/general.h"
#include "core/base/xml/erreurxml.h"
#include "core/base/xml/fichierblocs.h"
#include "core/base/xml/lowxquickrtti.h"
#include "core/base/xml/middlexquickrtti.h"
#include "core/base/xml/xmlaware.h"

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

void TInterface_ObjectSauvegarde::Lire(const std::string& aNomFichier, const std::string& aTag) {
    std::string texte;
    uint64_t taille = 0;
    bool bom = false;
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
