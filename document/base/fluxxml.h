// Large values of the document written straight into the writer's text (or the file behind it):
// the writers of the curve block's properties, registered with their class descriptions.
#pragma once

#include "core/base/xml/interface_objectsauvegarde.h"
#include "core/base/xml/sortiexml.h"

#include <functional>
#include <string>

// Appends an object's XML under a tag to the writer's text, as GetDataXML gives it.
void AjouteDataXML(TInterface_ObjectSauvegarde& objet, const std::string& tag, std::string& s);

// Writes an object's block into a file through a TSortieXML, as Ecrire writes GetDataXML's text.
void EcritDataXML(TInterface_ObjectSauvegarde& objet, const std::string& nomFichier, const std::string& tag,
                  bool rewrite);

// Registers the writer of one of the description's properties, found by name.
template <class C>
bool EnregistreFlux(const TClasseInfo& info, const char* nom, std::function<void(C&, std::string&)> ajout) {
    for (const TPropInfo* p : info.Proprietes())
        if (p->Nom == nom) {
            sortiexml::EnregistreFlux(*p, [ajout](TPersistent& o, std::string& s) { ajout(static_cast<C&>(o), s); });
            return true;
        }
    return false;
}
