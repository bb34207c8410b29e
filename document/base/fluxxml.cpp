/*
 * Appends an object's XML to a caller's string, and writes the same block to a file by passing the
 * writer's own text as that string.
 */
#include "document/base/fluxxml.h"

#include "core/base/langue/messages.h"
#include "core/base/xml/erreurxml.h"

void AjouteDataXML(TInterface_ObjectSauvegarde& objet, const std::string& tag, std::string& s) {
    objet.BeforeGet();
    TCustomXMLRTTI* moteur = objet.Moteur();
    // Thrown before anything is appended, so s keeps its content.
    if (!moteur) throw EErreurXML(MsgRTTINonCharge());
    moteur->SetTagName(tag);
    moteur->SetRTTIObject(&objet);
    moteur->SetTagName(tag);
    moteur->AjouteXML(s);
    objet.AfterGet();
}

void EcritDataXML(TInterface_ObjectSauvegarde& objet, const std::string& nomFichier, const std::string& tag,
                  bool rewrite) {
    TSortieXML sortie(nomFichier, rewrite);
    AjouteDataXML(objet, tag, sortie.Texte());
    sortie.Termine();
}
